#include "dsp/toolkit/DSPContext.h"
#include "dsp/reverb/Lexicon.h"
#include "StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
constexpr float smallPlate = 0.3f;
constexpr float largePlate = 1.3f;

// Every line reaches and snaps to its target well within the settling time at the rates used here
// (the glides take the same seconds at any prepared block size).
constexpr juce::uint32 preparedBlockSize = 4096;
constexpr int settleSamples = 8000;

// A prepared plate whose lines have glided to their lengths, fed silence so far.
struct PlateRig
{
    PlateRig (double rate, double scale, unsigned int seed = 1)
    {
        context.fixRandomSeed (seed);
        context.setSampleRate (rate);
        plate = std::make_unique<stk::Lexicon> (&context);
        plate->setEffectMix (1.0);
        plate->setPlateScale (scale);
        plate->updateDelayLengths (context.workingRate());
        plate->prepare ({ rate, preparedBlockSize, 2 });
    }

    void settle()
    {
        for (int i = 0; i < settleSamples; ++i)
            plate->tick (0.0, 0.0);
    }

    // Ticks an impulse into one input followed by silence; returns both outputs.
    std::vector<std::pair<double, double>> impulseResponse (bool intoLeft, int length)
    {
        std::vector<std::pair<double, double>> out;
        out.reserve ((size_t) length);

        for (int i = 0; i < length; ++i)
        {
            const double x = i == 0 ? 1.0 : 0.0;
            const double left = plate->tick (intoLeft ? x : 0.0, intoLeft ? 0.0 : x);
            out.emplace_back (left, plate->lastOut (1));
        }

        return out;
    }

    DSPContext context;
    std::unique_ptr<stk::Lexicon> plate;
};

int firstNonZero (const std::vector<std::pair<double, double>>& response, bool leftOutput)
{
    for (size_t i = 0; i < response.size(); ++i)
        if ((leftOutput ? response[i].first : response[i].second) != 0.0)
            return (int) i;

    return -1;
}

int firstDifference (const std::vector<std::pair<double, double>>& a,
                     const std::vector<std::pair<double, double>>& b, bool leftOutput)
{
    for (size_t i = 0; i < a.size(); ++i)
        if ((leftOutput ? a[i].first != b[i].first : a[i].second != b[i].second))
            return (int) i;

    return -1;
}

// Length factor of the lines: the rate over the 29761 Hz design rate, times the plate size.
double lengthFactor (double rate, double scale)
{
    return rate / 29761.0 * scale;
}

int cut (double baseLength, double k)
{
    return static_cast<int> (baseLength * k);
}

struct PlateCase
{
    double rate;
    double scale;
};

const PlateCase plateCases[] {
    { 44100.0, smallPlate }, { 44100.0, 1.0 }, { 44100.0, largePlate },
    { 96000.0, smallPlate }, { 96000.0, 1.0 }, { 96000.0, largePlate },
};

std::string describe (const PlateCase& c)
{
    return "rate " + std::to_string (c.rate) + ", plate size " + std::to_string (c.scale);
}

// Redirects standard error for as long as it lives.
struct CapturedStandardError
{
    CapturedStandardError() : previous (std::cerr.rdbuf (text.rdbuf())) {}
    ~CapturedStandardError() { std::cerr.rdbuf (previous); }

    std::ostringstream text;
    std::streambuf* previous;
};
} // namespace

// Every allpass on the way into the tank has an immediate path, so an impulse first reaches each
// output through the tap nearest to the input of the tank line that its diffused input feeds:
// the right input feeds the 4453 line (taps 1990 left, 353 right), the left input the 4217 line
// (taps 266 left, 2111 right). Nothing may come out before.
TEST (PlateReverb, FirstArrivalsFollowTheTapsOfTheTankLines)
{
    for (const auto& c : plateCases)
    {
        SCOPED_TRACE (describe (c));
        const double k = lengthFactor (c.rate, c.scale);

        struct Expectation
        {
            bool intoLeft;
            int left, right;
        };

        for (const auto& e : { Expectation { false, cut (1990, k), cut (353, k) },
                               Expectation { true, cut (266, k), cut (2111, k) } })
        {
            SCOPED_TRACE (e.intoLeft ? "impulse into the left input" : "impulse into the right input");
            PlateRig rig (c.rate, c.scale);
            rig.settle();
            const auto response = rig.impulseResponse (e.intoLeft, cut (2111, k) + 50);

            EXPECT_EQ (firstNonZero (response, true), e.left);
            EXPECT_EQ (firstNonZero (response, false), e.right);
        }
    }
}

// The tank's decay gain only acts behind the first tank line, so the responses of a plate with
// and without decay part where the first tank line's output reaches the next taps: the 4453 line
// feeds the 1800 allpass (taps 187 left, 1228 right) and the 3720 line; the 4217 line feeds the
// 2656 allpass (taps 1913 left, 335 right) and the 3163 line (taps 1996 left, 121 right).
TEST (PlateReverb, DecayActsOnlyBehindTheFirstTankLine)
{
    for (const auto& c : plateCases)
    {
        SCOPED_TRACE (describe (c));
        const double k = lengthFactor (c.rate, c.scale);

        struct Expectation
        {
            bool intoLeft;
            int left, right;
        };

        const int d4453 = cut (4453, k);
        const int d4217 = cut (4217, k);

        for (const auto& e : { Expectation { false, d4453 + cut (187, k), d4453 + cut (1228, k) },
                               Expectation { true, d4217 + cut (1913, k), d4217 + cut (121, k) } })
        {
            SCOPED_TRACE (e.intoLeft ? "impulse into the left input" : "impulse into the right input");
            const int length = std::max (e.left, e.right) + 50;

            PlateRig silentTank (c.rate, c.scale, 7);
            silentTank.plate->setDecayGain (0.0);
            silentTank.settle();
            const auto withoutDecay = silentTank.impulseResponse (e.intoLeft, length);

            PlateRig ringingTank (c.rate, c.scale, 7);
            ringingTank.plate->setDecayGain (0.7);
            ringingTank.settle();
            const auto withDecay = ringingTank.impulseResponse (e.intoLeft, length);

            EXPECT_EQ (firstDifference (withoutDecay, withDecay, true), e.left);
            EXPECT_EQ (firstDifference (withoutDecay, withDecay, false), e.right);
        }
    }
}

TEST (PlateReverb, PreDelayAddsExactlyItsLength)
{
    struct Case
    {
        double rate;
        float seconds;
        int samples;
    };

    for (const auto& c : { Case { 44100.0, 0.25f, 11025 }, Case { 48000.0, 0.0625f, 3000 } })
    {
        SCOPED_TRACE (c.rate);
        const double k = lengthFactor (c.rate, 1.0);
        const int length = c.samples + cut (2111, k) + 50;

        PlateRig direct (c.rate, 1.0);
        direct.settle();
        const auto undelayed = direct.impulseResponse (true, length);

        PlateRig delayed (c.rate, 1.0);
        delayed.plate->setPreDelayTime (c.seconds);
        delayed.settle();
        const auto response = delayed.impulseResponse (true, length);

        for (const bool leftOutput : { true, false })
        {
            const int first = firstNonZero (undelayed, leftOutput);
            ASSERT_GT (first, 0);
            EXPECT_EQ (firstNonZero (response, leftOutput), first + c.samples);

            // The first arrival has passed no modulated line, so it is the same sample.
            const auto& a = undelayed[(size_t) first];
            const auto& b = response[(size_t) (first + c.samples)];
            EXPECT_EQ (leftOutput ? a.first : a.second, leftOutput ? b.first : b.second);
        }
    }
}

// With the effect mix at 0 the plate passes its inputs, the left one with the noise term: that is
// never negative and at most the 1 kHz low-passed left input times the plate's noise level.
TEST (PlateReverb, DryOutputCarriesTheNoiseScaledByTheLeftInput)
{
    struct Case
    {
        float scale;
        double level;
    };

    for (const auto& c : { Case { smallPlate, std::pow (10.0, -4.5) },
                           Case { 1.0f, std::pow (10.0, -4.0) },
                           Case { largePlate, std::pow (10.0, -3.5) } })
    {
        SCOPED_TRACE (c.scale);
        PlateRig rig (48000.0, c.scale);
        rig.plate->setEffectMix (0.0);

        double largestNoise = 0.0;

        for (int i = 0; i < 20000; ++i)
        {
            const double right = std::sin (i * 0.01);
            const double left = rig.plate->tick (0.5, right);
            ASSERT_EQ (rig.plate->lastOut (1), right);

            const double noise = left - 0.5;
            ASSERT_GE (noise, 0.0);
            ASSERT_LE (noise, 0.5 * c.level * 1.000001);
            largestNoise = std::max (largestNoise, noise);
        }

        // The uniform noise comes close to its ceiling once the low-pass has settled.
        EXPECT_GT (largestNoise, 0.45 * c.level);
    }

    PlateRig silent (48000.0, largePlate);
    silent.plate->setEffectMix (0.0);

    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (silent.plate->tick (0.0, 0.0), 0.0);
        ASSERT_EQ (silent.plate->lastOut (1), 0.0);
    }
}

TEST (PlateReverb, NonFiniteStateIsClearedAndOrdinarySignalsAreLeftAlone)
{
    PlateRig rig (48000.0, 1.0);
    juce::Random random (3);
    std::vector<double> reference;

    PlateRig twin (48000.0, 1.0);

    // Loud ordinary signals never trigger a clear; the twin, never checked, stays identical.
    for (int block = 0; block < 100; ++block)
    {
        EXPECT_FALSE (rig.plate->clearIfNotFinite());

        for (int i = 0; i < 256; ++i)
        {
            const double l = random.nextDouble() * 8.0 - 4.0;
            const double r = random.nextDouble() * 8.0 - 4.0;
            ASSERT_EQ (rig.plate->tick (l, r), twin.plate->tick (l, r));
            ASSERT_EQ (rig.plate->lastOut (1), twin.plate->lastOut (1));
        }
    }

    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        rig.plate->tick (bad, 0.0);

        for (int i = 0; i < 256; ++i)
            rig.plate->tick (0.1, 0.1);

        EXPECT_TRUE (rig.plate->clearIfNotFinite());
        EXPECT_FALSE (rig.plate->clearIfNotFinite());

        // Longer than the tank's longest round trip: nothing non-finite is left anywhere.
        for (int i = 0; i < 48000; ++i)
        {
            const double l = random.nextDouble() - 0.5;
            ASSERT_TRUE (std::isfinite (rig.plate->tick (l, -l)));
            ASSERT_TRUE (std::isfinite (rig.plate->lastOut (1)));
        }

        EXPECT_FALSE (rig.plate->clearIfNotFinite());
    }
}

// The lines are sized before any length is computed, so neither construction nor a rate change
// up to 384 kHz at the largest plate ever reports a clamped delay.
TEST (PlateReverb, NoLineIsClampedUpTo384kHz)
{
    CapturedStandardError captured;

    for (const double constructionRate : { 44100.0, 384000.0 })
    {
        DSPContext context;
        context.setSampleRate (constructionRate);
        stk::Lexicon plate (&context);
        plate.setEffectMix (1.0);
        plate.setPlateScale (largePlate);
        plate.updateDelayLengths (context.workingRate());

        for (const double rate : { 48000.0, 96000.0, 384000.0, 192000.0, 44100.0 })
        {
            context.setSampleRate (rate);
            plate.prepare ({ rate, 512, 2 });
            plate.setPreDelayTime (6.0f);

            for (int i = 0; i < 30000; ++i)
                plate.tick (i == 0 ? 1.0 : 0.0, 0.0);
        }
    }

    EXPECT_EQ (captured.text.str(), "");
}

namespace
{
// How fast the largest plate's tail falls after an impulse at this rate, in dB per second: the
// slope fitted to the energy of 20 ms windows from 0.2 to 1.7 s.
double largePlateDecayRate (double rate)
{
    DSPContext context;
    context.fixRandomSeed (1);
    context.setSampleRate (rate);
    stk::Lexicon plate (&context);
    plate.setEffectMix (1.0);
    plate.setPlateScale (largePlate);
    plate.updateDelayLengths (context.workingRate());
    plate.prepare ({ rate, 512, 2 });
    plate.settleGlides();

    const int window = (int) (0.02 * rate);
    std::vector<double> left ((size_t) window), right ((size_t) window);
    double n = 0.0, sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    for (int w = 0; w < 85; ++w)
    {
        std::fill (left.begin(), left.end(), 0.0);
        std::fill (right.begin(), right.end(), 0.0);
        if (w == 0)
            left[0] = right[0] = 1.0;
        plate.process (left.data(), right.data(), window);

        double energy = 0.0;
        for (int i = 0; i < window; ++i)
            energy += left[(size_t) i] * left[(size_t) i] + right[(size_t) i] * right[(size_t) i];
        if (w < 10)
            continue;

        const double t = w * 0.02, level = 10.0 * std::log10 (energy / window);
        n += 1.0;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
    }
    return -(n * sumTL - sumT * sumL) / (n * sumTT - sumT * sumT);
}
} // namespace

// At the highest rate the plug-in takes, the largest plate is as long as at 48 kHz: its tail
// falls as fast, and nothing is written to standard error on the way.
TEST (PlateReverb, TheLargestPlateKeepsItsDecayAt384kHzAndPrintsNothing)
{
    const double at48k = largePlateDecayRate (48000.0);

    k746test::StandardErrorCapture captured;
    ASSERT_TRUE (captured.isWorking());
    const double at384k = largePlateDecayRate (384000.0);
    captured.finish();

    EXPECT_EQ (captured.getByteCount(), 0u) << captured.getText();
    EXPECT_GT (at48k, 3.0);
    EXPECT_NEAR (at384k, at48k, 0.1 * at48k);
}

// The block path reads the output taps after a stretch of samples instead of after each one; it
// gives every sample of the tick-by-tick path, in stereo and in mono, for blocks shorter and
// longer than that stretch, at the smallest and largest plate and at 48 and 192 kHz.
TEST (PlateReverb, BlocksGiveTheSamplesOfTickByTick)
{
    for (const double rate : { 48000.0, 192000.0 })
        for (const float scale : { smallPlate, largePlate })
            for (const bool mono : { false, true })
            {
                PlateRig blocks (rate, scale), ticks (rate, scale);
                std::uint64_t time = 0;

                for (const int blockSize : { 1000, 37, 4096, 1, 256, 257 })
                {
                    std::vector<double> left ((size_t) blockSize), right ((size_t) blockSize);
                    for (int i = 0; i < blockSize; ++i, ++time)
                    {
                        left[(size_t) i] = std::sin (0.05 * (double) time) * (time % 997 < 20 ? 1.0 : 0.1);
                        right[(size_t) i] = std::cos (0.021 * (double) time) * 0.3;
                    }

                    std::vector<double> expectedLeft (left.size()), expectedRight (right.size());
                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        expectedLeft[i] = ticks.plate->tick (left[i], mono ? left[i] : right[i]);
                        expectedRight[i] = ticks.plate->lastOut (1);
                    }

                    blocks.plate->process (left.data(), mono ? nullptr : right.data(), blockSize);

                    ASSERT_EQ (left, expectedLeft) << rate << " Hz, plate " << scale << (mono ? ", mono" : ", stereo")
                                                   << ", block " << blockSize;
                    if (! mono)
                        ASSERT_EQ (right, expectedRight) << rate << " Hz, plate " << scale << ", block " << blockSize;
                    ASSERT_EQ (blocks.plate->lastOut (1), ticks.plate->lastOut (1));
                }
            }
}
