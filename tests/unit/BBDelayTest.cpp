#include <gtest/gtest.h>

#include "dsp/delay/BBDelay.h"
#include "dsp/delay/BBDelayCoefficients.h"
#include "dsp/toolkit/Iir.h"

#include <cmath>
#include <complex>
#include <vector>

namespace
{
// Magnitude in dB of b(z) / a(z) at frequency hz for the given rate.
template <std::size_t NB, std::size_t NA>
double responseDb (const std::array<double, NB>& b, const std::array<double, NA>& a, double hz, double rate)
{
    const std::complex<double> zInv = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
    std::complex<double> num, den, power = 1.0;
    for (std::size_t i = 0; i < std::max (NB, NA); ++i, power *= zInv)
    {
        if (i < NB) num += b[i] * power;
        if (i < NA) den += a[i] * power;
    }
    return 20.0 * std::log10 (std::abs (num / den));
}

struct LineSettings
{
    double rate = 48000.0;
    double seconds = 0.125;
    double regen = 0.0;
    float texture = 0.0f;
    bool noise = false;
    float noiseDb = 0.0f;
    bool pingPong = false;
};

// A line prepared as the delay module prepares it (wet only), the delay time set before prepare
// so that it does not glide.
struct TestLine
{
    explicit TestLine (const LineSettings& s, std::uint32_t seed = 11)
    {
        context.fixRandomSeed (seed);
        context.setSampleRate (s.rate);
        line = std::make_unique<stk::BBDelay> (&context);
        line->setDelayTime (s.seconds);
        line->setRegen (s.regen);
        line->setBbdAmount (s.texture);
        line->setModDepth (0.0f);
        line->setNoiseEnabled (s.noise);
        line->setNoiseLevel (s.noiseDb);
        line->setPingPong (s.pingPong);
        line->prepare ({ s.rate, 512, 2 });
        line->setWetMix (1.0);
    }

    void runSilence (long n)
    {
        for (long i = 0; i < n; ++i)
            line->tick (0.0);
    }

    // Output for a unit impulse followed by silence, after the delay-time low-pass has settled.
    std::vector<double> impulseResponse (long length, double settleSeconds = 4.0)
    {
        runSilence (static_cast<long> (settleSeconds * context.sampleRate()));
        std::vector<double> out ((std::size_t) length);
        for (long i = 0; i < length; ++i)
            out[(std::size_t) i] = line->tick (i == 0 ? 1.0 : 0.0);
        return out;
    }

    DSPContext context;
    std::unique_ptr<stk::BBDelay> line;
};

long firstNonZero (const std::vector<double>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0)
            return (long) i;
    return -1;
}

long peakIndex (const std::vector<double>& v, long from, long to)
{
    long best = from;
    for (long i = from; i < to; ++i)
        if (std::abs (v[(std::size_t) i]) > std::abs (v[(std::size_t) best]))
            best = i;
    return best;
}
} // namespace

TEST (BBDelayFilters, TablesHaveTheStatedResponsesAt44100)
{
    const double fs = 44100.0;
    const double i1[3] = { responseDb (bbd::antiAliasB, bbd::antiAliasA, 0.0, fs),
                           responseDb (bbd::antiAliasB, bbd::antiAliasA, 2000.0, fs),
                           responseDb (bbd::antiAliasB, bbd::antiAliasA, 4000.0, fs) };
    const double i2[3] = { responseDb (bbd::reconstructionFirstB, bbd::reconstructionFirstA, 0.0, fs),
                           responseDb (bbd::reconstructionFirstB, bbd::reconstructionFirstA, 2000.0, fs),
                           responseDb (bbd::reconstructionFirstB, bbd::reconstructionFirstA, 4000.0, fs) };
    const double i3[3] = { responseDb (bbd::reconstructionSecondB, bbd::reconstructionSecondA, 0.0, fs),
                           responseDb (bbd::reconstructionSecondB, bbd::reconstructionSecondA, 2000.0, fs),
                           responseDb (bbd::reconstructionSecondB, bbd::reconstructionSecondA, 4000.0, fs) };

    // Unity at 0 Hz; I1 about 10 dB down at 2 kHz and 28 dB at 4 kHz; I2 and I3 about +6 dB near
    // 2 kHz, 11 dB and 0.6 dB down at 4 kHz.
    EXPECT_NEAR (i1[0], 0.0, 0.01);
    EXPECT_NEAR (i1[1], -10.0, 1.0);
    EXPECT_NEAR (i1[2], -28.0, 1.0);
    EXPECT_NEAR (i2[0], 0.0, 0.01);
    EXPECT_NEAR (i2[1], 6.0, 0.5);
    EXPECT_NEAR (i2[2], -11.0, 0.5);
    EXPECT_NEAR (i3[0], 0.0, 0.01);
    EXPECT_NEAR (i3[1], 6.0, 0.5);
    EXPECT_NEAR (i3[2], -0.6, 0.1);
}

TEST (BBDelayFilters, EnvelopeFollowersHaveAnEightMillisecondTimeConstant)
{
    // Step response of b = {m, 0}, a = {1, m - 1} reaches 1 - 1/e after one time constant.
    DSPContext context;
    stk::Iir follower (&context);
    const double m = bbd::envelopeCoefficient (44100.0);
    follower.setCoefficients ({ m, 0.0 }, { 1.0, m - 1.0 });

    int n = 0;
    while (follower.tick (1.0) < 1.0 - std::exp (-1.0))
        ++n;

    EXPECT_NEAR (n / 44100.0, 0.0082, 0.0002);
}

TEST (BBDelayShaper, CurveAtDriveOneAndZero)
{
    struct Case { float drive, in, out; };
    const Case cases[] = {
        { 1.0f, 0.0f, 0.125f },       { 1.0f, 0.5f, 0.58680558f }, { 1.0f, 1.0f, 0.94444442f },
        { 1.0f, -1.0f, -0.94444442f }, { 1.0f, 2.0f, 0.81944442f }, { 1.0f, -2.0f, -1.0694444f },
        // Drive 0: the identity inside +-1, +-1 outside.
        { 0.0f, 0.3f, 0.3f },         { 0.0f, -0.7f, -0.7f },      { 0.0f, 1.5f, 1.0f },
        { 0.0f, -3.0f, -1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (stk::BBDelay::shape (c.in, c.drive), c.out) << "drive " << c.drive << " in " << c.in;
}

TEST (BBDelayClock, DelayInSamplesSwingsAndIsLimited)
{
    // Depth 1 swings the delay by +-70 %; never below one sample or above the maximum.
    EXPECT_NEAR (stk::BBDelay::delayInSamples (0.1, 44100.0, 1.0, 1.0, 793800.0), 1.7 * 4410.0, 1.0e-3);
    EXPECT_NEAR (stk::BBDelay::delayInSamples (0.1, 44100.0, -1.0, 1.0, 793800.0), 0.3 * 4410.0, 1.0e-3);
    EXPECT_NEAR (stk::BBDelay::delayInSamples (0.1, 44100.0, 1.0, 0.5, 793800.0), 1.35 * 4410.0, 1.0e-3);
    EXPECT_EQ (stk::BBDelay::delayInSamples (1.0e-5, 44100.0, 0.0, 0.0, 793800.0), 1.0);
    EXPECT_EQ (stk::BBDelay::delayInSamples (18.0, 44100.0, 1.0, 1.0, 793800.0), 793800.0);
    // Single-precision rounding of the product.
    EXPECT_EQ (stk::BBDelay::delayInSamples (0.001, 44100.0, 0.0, 0.0, 793800.0), static_cast<double> (44.1f));
}

TEST (BBDelayClock, ImpulseEchoArrivesOneDelayTimeLater)
{
    // Noise off, depth 0, texture 0, regeneration 0: the output is silent until the impulse has
    // travelled the clocked line. A delay of D samples (rounded to single precision) first shows
    // at sample D when D is whole, else at floor(D) through the interpolation.
    struct Case { double seconds, rate; long expectedOnset; };
    const Case cases[] = {
        { 0.125, 48000.0, 6000 },     // 6000 samples exactly
        { 0.0, 44100.0, 44 },         // limited to 1 ms: 44.1 samples
        { -2.0, 44100.0, 44 },
        { 0.0123, 96000.0, 1180 },    // 1180.8 samples
        { 100.0, 44100.0, 793800 },   // limited to 18 s
    };

    for (const auto& c : cases)
    {
        LineSettings s;
        s.rate = c.rate;
        s.seconds = c.seconds;
        TestLine line (s);
        const auto out = line.impulseResponse (c.expectedOnset + 64);
        EXPECT_EQ (firstNonZero (out), c.expectedOnset) << "delay " << c.seconds << " s at " << c.rate;
    }
}

TEST (BBDelayClock, NonFiniteDelayTimeKeepsThePreviousOne)
{
    LineSettings s; // 0.125 s at 48 kHz: 6000 samples
    TestLine line (s);
    line.line->setDelayTime (std::nan (""));
    line.line->setDelayTime (std::numeric_limits<double>::infinity());
    EXPECT_EQ (line.line->getDelayTime(), 0.125f);
    EXPECT_EQ (firstNonZero (line.impulseResponse (6100)), 6000);
}

TEST (BBDelayFeedback, PingPongSpacesTheRepeatsByTwoDelays)
{
    // The first echo arrives after D either way; the next one a loop trip later: D plus the
    // filters' small lag, or one D more when the regenerated signal also passes line B.
    const long d = 3000; // 0.0625 s at 48 kHz
    long spacing[2] {};

    for (bool pingPong : { false, true })
    {
        LineSettings s;
        s.seconds = 0.0625;
        s.regen = 1.0;
        s.pingPong = pingPong;
        TestLine line (s);
        const auto out = line.impulseResponse (5 * d);

        EXPECT_EQ (firstNonZero (out), d);
        const long first = peakIndex (out, d, d + d / 2);
        const long trip = pingPong ? 2 * d : d;
        spacing[pingPong ? 1 : 0] = peakIndex (out, first + trip / 2, first + trip + trip / 2) - first;
    }

    EXPECT_GT (spacing[0], d);
    EXPECT_LT (spacing[0], d + 64);
    EXPECT_NEAR ((double) (spacing[1] - spacing[0]), (double) d, 2.0);
}

TEST (BBDelayNoise, SwitchAndLevel)
{
    LineSettings s;
    s.texture = 1.0f; // the noise enters the line only through the texture share
    s.seconds = 0.01;

    const auto render = [&] (bool enabled, float db)
    {
        s.noise = enabled;
        s.noiseDb = db;
        TestLine line (s, 5);
        std::vector<double> out (4800);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = line.line->tick (0.5 * std::sin (0.01 * (double) i));
        return out;
    };

    // Off: the level makes no difference. On: it does, and on differs from off.
    EXPECT_EQ (render (false, -10.0f), render (false, -50.0f));
    EXPECT_NE (render (true, -10.0f), render (true, -50.0f));
    EXPECT_NE (render (true, -10.0f), render (false, -10.0f));
}

TEST (BBDelayStability, HighestRegenerationWithLittleTextureStaysFinite)
{
    // Full regeneration, no texture to limit the line's input, 1 ms delay and a full-scale 2 kHz
    // tone: the loop gain exceeds one and, unbounded, overflowed within half a second.
    for (double rate : { 44100.0, 96000.0 })
        for (bool pingPong : { false, true })
        {
            LineSettings s;
            s.rate = rate;
            s.seconds = 0.001;
            s.regen = 1.0;
            s.noise = true;
            s.noiseDb = -10.0f;
            s.pingPong = pingPong;
            TestLine line (s);

            double peak = 0.0;
            bool finite = true;
            for (long i = 0; i < (long) (1.5 * rate) && finite; ++i)
            {
                const double y = line.line->tick (std::sin (2.0 * juce::MathConstants<double>::pi * 2000.0 * (double) i / rate));
                finite = std::isfinite (y);
                peak = std::max (peak, std::abs (y));
            }

            EXPECT_TRUE (finite) << rate << " pp " << pingPong;
            EXPECT_LT (peak, 1.0e6);
            EXPECT_TRUE (line.line->hasFiniteState());
        }
}

TEST (BBDelayStability, NonFiniteStateIsNoticedAndCleared)
{
    LineSettings s;
    s.regen = 0.5;
    s.texture = 0.3f;
    s.noise = true;
    TestLine line (s);

    for (int i = 0; i < 100; ++i)
        line.line->tick (0.3);
    line.line->tick (std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 10; ++i)
        line.line->tick (0.0);
    EXPECT_FALSE (line.line->hasFiniteState());

    line.line->clearSignalState();
    EXPECT_TRUE (line.line->hasFiniteState());

    // The NaN still travelling the line was cleared with it.
    bool finite = true;
    for (int i = 0; i < 20000; ++i)
        finite = finite && std::isfinite (line.line->tick (0.1));
    EXPECT_TRUE (finite);
    EXPECT_TRUE (line.line->hasFiniteState());
}

// Two lines run side by side (the delay module's stereo path) give each line exactly what it
// gives alone, sample by sample, and leave the shared noise generator where the first line's
// block followed by the second's would. Settings change between blocks so that both the settled
// and the gliding smoother paths run, with every part of the loop engaged.
TEST (BBDelayLanes, APairEqualsEachLineAloneBitForBit)
{
    struct Step
    {
        int blockSize;
        float leftSeconds, rightSeconds, texture, regen, depth;
        bool noise, pingPong;
    };
    const Step steps[] {
        { 512, 0.05f, 0.08f, 0.5f, 0.6f, 0.0f, true, false },
        { 7, 0.05f, 0.08f, 0.5f, 0.6f, 0.0f, true, false },
        { 300, 0.02f, 0.03f, 1.0f, 0.9f, 0.8f, true, true },
        { 1, 0.02f, 0.03f, 1.0f, 0.9f, 0.8f, false, true },
        { 512, 0.02f, 0.01f, 0.2f, 0.3f, 0.3f, false, false },
        { 256, 0.02f, 0.01f, 0.2f, 0.3f, 0.3f, true, true },
    };

    struct Rig
    {
        Rig()
        {
            context.fixRandomSeed (7);
            context.setSampleRate (48000.0);
            for (auto* line : { &left, &right })
            {
                *line = std::make_unique<stk::BBDelay> (&context);
                (*line)->setNoiseLevel (-20.0f);
                (*line)->setModRate (3.0f);
                (*line)->prepare ({ 48000.0, 512, 2 });
                (*line)->setWetMix (1.0);
            }
        }

        void apply (const Step& s)
        {
            left->setDelayTime (s.leftSeconds);
            right->setDelayTime (s.rightSeconds);
            for (auto* line : { left.get(), right.get() })
            {
                line->setBbdAmount (s.texture);
                line->setRegen (s.regen);
                line->setModDepth (s.depth);
                line->setNoiseEnabled (s.noise);
                line->setPingPong (s.pingPong);
                line->setShaperDrive (1.0f + s.texture);
            }
        }

        DSPContext context;
        std::unique_ptr<stk::BBDelay> left, right;
    };

    Rig paired, alone;
    std::uint64_t time = 0;

    for (int round = 0; round < 6; ++round)
    {
        for (const auto& step : steps)
        {
            paired.apply (step);
            alone.apply (step);

            std::vector<double> l ((size_t) step.blockSize), r ((size_t) step.blockSize);
            for (int i = 0; i < step.blockSize; ++i, ++time)
            {
                // A loud tone with clipping peaks drives the shaper past its knees.
                l[(size_t) i] = 1.5 * std::sin (0.031 * (double) time);
                r[(size_t) i] = 1.2 * std::cos (0.017 * (double) time);
            }
            auto expectedLeft = l, expectedRight = r;

            stk::BBDelay::processPair (*paired.left, *paired.right, l.data(), r.data(), step.blockSize);
            for (auto& x : expectedLeft)
                x = alone.left->tick (x);
            alone.right->process (expectedRight.data(), step.blockSize);

            for (int i = 0; i < step.blockSize; ++i)
            {
                ASSERT_EQ (l[(size_t) i], expectedLeft[(size_t) i]) << "left, round " << round << ", sample " << i;
                ASSERT_EQ (r[(size_t) i], expectedRight[(size_t) i]) << "right, round " << round << ", sample " << i;
            }
            ASSERT_EQ (paired.context.getRandomState(), alone.context.getRandomState());
        }
    }
}
