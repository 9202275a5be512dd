#include <gtest/gtest.h>

#include "dsp/stages/DryWetStage.h"
#include "dsp/stages/GainRamp.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
juce::AudioBuffer<double> constantBuffer (int channels, int samples, double value)
{
    juce::AudioBuffer<double> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, value);
    return b;
}

std::vector<double> channelOf (const juce::AudioBuffer<double>& buffer, int channel)
{
    const auto* p = buffer.getReadPointer (channel);
    return { p, p + buffer.getNumSamples() };
}
} // namespace

// ---------------------------------------------------------------------------------------------
// GainRamp

TEST (GainRamp, RampsFromThePreviousGainToTheTargetOverOneBlock)
{
    struct Case
    {
        float target;
        std::vector<double> firstBlock, secondBlock;
    };
    // Sample k of a 4-sample block gets start + k (end - start) / 4.
    const Case cases[] = {
        { 1.0f, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
        { 0.5f, { 1, 0.875, 0.75, 0.625 }, { 0.5, 0.5, 0.5, 0.5 } },
        { 0.0f, { 1, 0.75, 0.5, 0.25 }, { 0, 0, 0, 0 } },
        { 2.0f, { 1, 1.25, 1.5, 1.75 }, { 2, 2, 2, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        GainRamp ramp;
        ramp.setTarget (c.target);

        auto first = constantBuffer (2, 4, 1.0);
        ramp.apply (first);
        EXPECT_EQ (channelOf (first, 0), c.firstBlock);
        EXPECT_EQ (channelOf (first, 1), c.firstBlock);
        EXPECT_EQ (ramp.getPrevious(), c.target);

        auto second = constantBuffer (2, 4, 1.0);
        ramp.apply (second);
        EXPECT_EQ (channelOf (second, 0), c.secondBlock);
        EXPECT_EQ (channelOf (second, 1), c.secondBlock);
    }
}

TEST (GainRamp, UnityLeavesTheBlockBitForBit)
{
    GainRamp ramp;
    juce::AudioBuffer<double> b (1, 3);
    const std::vector<double> values { 0.1234567890123456, -1.0e-310, 7.25 };
    for (int i = 0; i < 3; ++i)
        b.setSample (0, i, values[(size_t) i]);
    ramp.apply (b);
    EXPECT_EQ (channelOf (b, 0), values);
}

TEST (GainRamp, GainsAreRampedInSinglePrecision)
{
    // 0.1 is not a float: the ramp runs between the single-precision values.
    GainRamp ramp;
    ramp.setImmediate (0.1f);
    EXPECT_EQ (ramp.getTarget(), double (0.1f));

    auto b = constantBuffer (1, 2, 1.0);
    ramp.apply (b);
    EXPECT_EQ (b.getSample (0, 0), double (0.1f));
    EXPECT_EQ (b.getSample (0, 1), double (0.1f));
}

TEST (GainRamp, SetImmediateClampsAndSkipsTheRamp)
{
    struct Case
    {
        float requested;
        double stored;
    };
    const Case cases[] = { { 150.0f, 100.0 }, { -1.0f, 0.0 }, { 0.25f, 0.25 }, { 100.0f, 100.0 } };
    for (const auto& c : cases)
    {
        GainRamp ramp;
        ramp.setImmediate (c.requested);
        EXPECT_EQ (ramp.getTarget(), c.stored);
        EXPECT_EQ (ramp.getPrevious(), c.stored);

        auto b = constantBuffer (1, 4, 1.0);
        ramp.apply (b);
        EXPECT_EQ (channelOf (b, 0), std::vector<double> (4, c.stored)) << c.requested;
    }

    // setTarget does not clamp.
    GainRamp ramp;
    ramp.setTarget (150.0f);
    EXPECT_EQ (ramp.getTarget(), 150.0);
}

TEST (GainRamp, ClearBufferStaysClearAndStillAdvances)
{
    GainRamp ramp;
    ramp.setTarget (0.5f);
    juce::AudioBuffer<double> b (2, 8);
    b.clear();
    ramp.apply (b);
    EXPECT_TRUE (b.hasBeenCleared());
    EXPECT_EQ (ramp.getPrevious(), 0.5);

    auto next = constantBuffer (1, 2, 1.0);
    ramp.apply (next);
    EXPECT_EQ (channelOf (next, 0), (std::vector<double> { 0.5, 0.5 }));
}

namespace
{
// Runs `total` samples of 1.0 through the ramp in blocks of `block` (the last one may be shorter)
// and returns each sample's gain; the target becomes `newTarget` before the block that starts at
// sample `changeAt`.
std::vector<double> rampedGains (GainRamp& ramp, int total, int block, int changeAt, float newTarget)
{
    std::vector<double> gains;
    gains.reserve ((size_t) total);
    for (int start = 0; start < total; start += block)
    {
        if (start == changeAt)
            ramp.setTarget (newTarget);
        auto b = constantBuffer (1, std::min (block, total - start), 1.0);
        ramp.apply (b);
        const auto samples = channelOf (b, 0);
        gains.insert (gains.end(), samples.begin(), samples.end());
    }
    return gains;
}

// Seconds from `from` until the gain first reaches `level` on its way from `start`.
double secondsUntil (const std::vector<double>& gains, int from, double start, double level, double rate)
{
    for (size_t i = (size_t) from; i < gains.size(); ++i)
        if ((level - gains[i]) * (level - start) <= 0.0)
            return (double) (i - (size_t) from) / rate;
    return std::numeric_limits<double>::infinity();
}

constexpr float minus4p5dB = 0.59566214f;
constexpr float plus9dB = 2.8183829f;
} // namespace

// At 48 kHz a ramp lasts 512 samples, so with 512-sample blocks and targets that change between
// blocks every block is juce's ramp over that block, to the bit (zero gains clear, unity leaves
// the samples alone).
TEST (GainRamp, AtTheReferenceSettingEachRampIsJucesRampOverItsBlock)
{
    GainRamp ramp;
    ramp.setSampleRate (48000.0);
    ASSERT_EQ (ramp.getRampLength(), 512);

    juce::Random random (33);
    float previous = 1.0f;
    for (const float target : { 0.5f, 2.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.31622776f, plus9dB, minus4p5dB })
    {
        SCOPED_TRACE (target);
        juce::AudioBuffer<double> ours (2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ours.setSample (c, i, random.nextDouble() * 2.0 - 1.0);
        juce::AudioBuffer<double> juces (ours);

        ramp.setTarget (target);
        ramp.apply (ours);
        for (int c = 0; c < 2; ++c)
            juces.applyGainRamp (c, 0, 512, (double) previous, (double) target);

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (ours.getReadPointer (c), juces.getReadPointer (c), 512 * sizeof (double)), 0);
        previous = target;
    }
}

// A -4.5 to +9 dB change: its 10-90 % rise takes what it takes at 48 kHz with 512-sample blocks,
// at every rate and block size, runs on across short blocks, holds the target exactly after
// 512 samples' worth at 48 kHz and never steps.
TEST (GainRamp, ARampTakesTheSameTimeAtEveryRateAndBlockSize)
{
    struct Case
    {
        double rate;
        int block;
    };
    const Case cases[] = { { 48000.0, 512 }, { 48000.0, 1 }, { 48000.0, 32 }, { 48000.0, 4096 }, { 44100.0, 4096 },
                           { 96000.0, 64 }, { 22050.0, 1 }, { 8000.0, 8192 }, { 384000.0, 8192 } };

    const double start = (double) minus4p5dB, end = (double) plus9dB;
    double reference = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block);
        GainRamp ramp;
        ramp.setSampleRate (c.rate);
        ramp.setImmediate (minus4p5dB);

        const int length = (int) std::lround (c.rate * 512.0 / 48000.0);
        EXPECT_EQ (ramp.getRampLength(), length);
        const int changeAt = 2 * c.block;
        const auto gains = rampedGains (ramp, changeAt + std::max (2 * c.block, 2 * length), c.block, changeAt, plus9dB);

        const double rise = secondsUntil (gains, changeAt, start, start + 0.9 * (end - start), c.rate)
                            - secondsUntil (gains, changeAt, start, start + 0.1 * (end - start), c.rate);
        if (c.rate == 48000.0 && c.block == 512)
            reference = rise;
        EXPECT_NEAR (rise, reference, 0.001);
        EXPECT_NEAR (rise, 0.8 * length / c.rate, 1.0 / c.rate);

        EXPECT_EQ (gains[(size_t) changeAt], start);
        const double step = (end - start) / length;
        for (size_t i = (size_t) changeAt + 1; i < gains.size(); ++i)
            ASSERT_LE (gains[i] - gains[i - 1], step * 1.000001) << i;
        for (size_t i = (size_t) (changeAt + length); i < gains.size(); ++i)
            ASSERT_EQ (gains[i], end) << i;
        EXPECT_EQ (ramp.getPrevious(), end);
    }
}

// A new target while a ramp runs: the gain goes on from where the ramp has got to, with no step,
// and reaches the new target one ramp length later.
TEST (GainRamp, ATargetArrivingMidRampRampsOnFromTheGainReached)
{
    GainRamp undisturbed, redirected;
    for (auto* ramp : { &undisturbed, &redirected })
    {
        ramp->setSampleRate (48000.0);
        ramp->setTarget (2.0f);
    }
    const auto straight = rampedGains (undisturbed, 1024, 64, -1, 0.0f);
    const auto turned = rampedGains (redirected, 1024, 64, 256, 0.5f);

    // Up to the new target both ramps agree; the first sample after it has the gain reached.
    for (size_t i = 0; i <= 256; ++i)
        ASSERT_EQ (turned[i], straight[i]) << i;
    EXPECT_NEAR (turned[256], 1.5, 1.0e-12);
    EXPECT_EQ (redirected.getPrevious(), 0.5);

    const double step = (0.5 - turned[256]) / 512.0;
    for (size_t i = 257; i < 768; ++i)
        ASSERT_NEAR (turned[i] - turned[i - 1], step, 1.0e-12) << i;
    for (size_t i = 768; i < turned.size(); ++i)
        ASSERT_EQ (turned[i], 0.5) << i;
}

// Settling or an immediate gain ends a ramp in flight: the next sample is at the gain.
TEST (GainRamp, SettleAndSetImmediateLeaveNoRampInFlight)
{
    for (const bool immediate : { false, true })
    {
        SCOPED_TRACE (immediate ? "setImmediate" : "settle");
        GainRamp ramp;
        ramp.setSampleRate (48000.0);
        ramp.setTarget (2.0f);
        auto first = constantBuffer (1, 64, 1.0);
        ramp.apply (first);
        ASSERT_LT (first.getSample (0, 63), 1.2);

        if (immediate)
            ramp.setImmediate (0.25f);
        else
            ramp.settle();
        const double gain = immediate ? 0.25 : 2.0;
        EXPECT_EQ (ramp.getPrevious(), gain);

        auto next = constantBuffer (1, 64, 1.0);
        ramp.apply (next);
        EXPECT_EQ (channelOf (next, 0), std::vector<double> (64, gain));
    }
}

// ---------------------------------------------------------------------------------------------
// DryWetStage

namespace
{
struct Gains
{
    double dry, wet;
};

// Feeds dry = 1 on channel 0 and wet = 1 on channel 1, so the output's channels read the dry and
// the wet gain directly.
Gains measureGains (DryWetStage& stage, int blockSize)
{
    juce::AudioBuffer<double> io (2, blockSize), wet (2, blockSize);
    io.clear();
    wet.clear();
    for (int i = 0; i < blockSize; ++i)
    {
        io.setSample (0, i, 1.0);
        wet.setSample (1, i, 1.0);
    }
    stage.wetBuffer.makeCopyOf (wet, true);
    stage.mixInto (io);
    return { io.getSample (0, blockSize - 1), io.getSample (1, blockSize - 1) };
}
} // namespace

TEST (DryWetStage, SevenMixingLawsGiveTheirDryAndWetGains)
{
    struct Case
    {
        int rule;
        double mix;
        Gains expected;
    };
    // linear 1 - m, m; balanced 2 min (0.5, 1 - m), 2 min (0.5, m); sin3dB sin (pi/2 (1 - m)),
    // sin (pi/2 m); sin4p5dB and sin6dB those to the powers 1.5 and 2; squareRoot3dB
    // sqrt (1 - m), sqrt (m); squareRoot4p5dB those to the power 1.5.
    const Case cases[] = {
        { 0, 0.25, { 0.75, 0.25 } },
        { 1, 0.25, { 1.0, 0.5 } },
        { 2, 0.25, { 0.92387953, 0.38268343 } },
        { 3, 0.25, { 0.88802056, 0.23673338 } },
        { 4, 0.25, { 0.85355339, 0.14644661 } },
        { 5, 0.25, { 0.86602540, 0.5 } },
        { 6, 0.25, { 0.80592745, 0.35355339 } },

        { 0, 0.5, { 0.5, 0.5 } },
        { 1, 0.5, { 1.0, 1.0 } },
        { 2, 0.5, { 0.70710678, 0.70710678 } },
        { 3, 0.5, { 0.59460356, 0.59460356 } },
        { 4, 0.5, { 0.5, 0.5 } },
        { 5, 0.5, { 0.70710678, 0.70710678 } },
        { 6, 0.5, { 0.59460356, 0.59460356 } },

        { 0, 0.9, { 0.1, 0.9 } },
        { 1, 0.9, { 0.2, 1.0 } },
        { 2, 0.9, { 0.15643447, 0.98768834 } },
        { 3, 0.9, { 0.06187264, 0.98158947 } },
        { 4, 0.9, { 0.02447174, 0.97552826 } },
        { 5, 0.9, { 0.31622777, 0.94868330 } },
        { 6, 0.9, { 0.17782794, 0.92402109 } },

        { 0, 1.0, { 0.0, 1.0 } },
        { 2, 0.0, { 1.0, 0.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rule " << c.rule << " mix " << c.mix);
        DryWetStage stage;
        stage.setMixingRule (c.rule);
        stage.setDryProportion (static_cast<float> (1.0 - c.mix));
        stage.prepare ({ 48000.0, 64, 2 });

        const auto gains = measureGains (stage, 64);
        // The wet proportion passes through single precision (1 - dry), hence the tolerance.
        EXPECT_NEAR (gains.dry, c.expected.dry, 2.0e-7);
        EXPECT_NEAR (gains.wet, c.expected.wet, 2.0e-7);
    }
}

TEST (DryWetStage, DryProportionIsLimited)
{
    struct Case
    {
        float dry;
        double wet;
    };
    const Case cases[] = { { 1.5f, 0.0 }, { -0.5f, 1.0 }, { 0.25f, 0.75 }, { 1.0f, 0.0 }, { 0.0f, 1.0 } };
    for (const auto& c : cases)
    {
        DryWetStage stage;
        stage.setDryProportion (c.dry);
        EXPECT_EQ (stage.getWetProportion(), c.wet) << c.dry;
    }
}

TEST (DryWetStage, FullyWetLinearMixGivesTheWetSignal)
{
    DryWetStage stage;
    stage.prepare ({ 44100.0, 16, 2 });

    juce::AudioBuffer<double> io (2, 16), wet (2, 16);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
        {
            io.setSample (c, i, 0.3 + i);
            wet.setSample (c, i, -0.01 * i * (c + 1));
        }
    stage.wetBuffer.makeCopyOf (wet, true);
    stage.mixInto (io);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (channelOf (io, c), channelOf (wet, c));
}

TEST (DryWetStage, RequestsReachTheMixerAtTheNextBlockAndGlide)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    DryWetStage stage;
    stage.prepare ({ rate, blockSize, 2 });
    EXPECT_NEAR (measureGains (stage, blockSize).wet, 1.0, 1.0e-12);

    // Change to sin3dB at mix 0.25. The mixer glides to the new gains over 50 ms (2400 samples):
    // the first block ends a fifth of the way there.
    stage.setMixingRule (2);
    stage.setDryProportion (0.75f);
    const auto first = measureGains (stage, blockSize);
    EXPECT_NEAR (first.wet, 1.0 + (0.38268343 - 1.0) * 0.2, 1.0e-6);
    EXPECT_NEAR (first.dry, 0.0 + 0.92387953 * 0.2, 1.0e-6);

    Gains settled {};
    for (int b = 0; b < 5; ++b)
        settled = measureGains (stage, blockSize);
    EXPECT_NEAR (settled.dry, 0.92387953, 1.0e-7);
    EXPECT_NEAR (settled.wet, 0.38268343, 1.0e-7);
}

TEST (DryWetStage, BlocksLongerThanPreparedAndNarrowerLayouts)
{
    // Longer than the prepared size: mixed in pieces, every sample blended.
    {
        DryWetStage stage;
        stage.setDryProportion (0.5f);
        stage.prepare ({ 44100.0, 32, 2 });

        auto io = constantBuffer (2, 100, 1.0);
        auto wet = constantBuffer (2, 100, 3.0);
        stage.wetBuffer.makeCopyOf (wet, true);
        stage.mixInto (io);
        ASSERT_EQ (io.getNumSamples(), 100);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (channelOf (io, c), std::vector<double> (100, 2.0));
    }

    // Mono block on a stereo-prepared stage.
    {
        DryWetStage stage;
        stage.setDryProportion (0.75f);
        stage.prepare ({ 44100.0, 32, 2 });
        auto io = constantBuffer (1, 32, 4.0);
        auto wet = constantBuffer (1, 32, 8.0);
        stage.wetBuffer.makeCopyOf (wet, true);
        stage.mixInto (io);
        ASSERT_EQ (io.getNumChannels(), 1);
        EXPECT_EQ (channelOf (io, 0), std::vector<double> (32, 5.0));
    }

    // Before any prepare the stage has nothing to mix with and leaves the block alone.
    {
        DryWetStage stage;
        auto io = constantBuffer (2, 8, 1.0);
        stage.wetBuffer.makeCopyOf (constantBuffer (2, 8, 2.0), true);
        stage.mixInto (io);
        EXPECT_EQ (channelOf (io, 0), std::vector<double> (8, 1.0));
    }
}

TEST (DryWetStage, PrepareSizesAndClearsTheWetBuffer)
{
    DryWetStage stage;
    EXPECT_EQ (stage.wetBuffer.getNumChannels(), 2);
    EXPECT_EQ (stage.wetBuffer.getNumSamples(), 4096);

    stage.wetBuffer.setSample (0, 0, 5.0);
    stage.prepare ({ 48000.0, 256, 1 });
    EXPECT_EQ (stage.wetBuffer.getNumChannels(), 1);
    EXPECT_EQ (stage.wetBuffer.getNumSamples(), 256);
    EXPECT_EQ (stage.wetBuffer.getSample (0, 0), 0.0);
}

// The stage blends exactly as juce's DryWetMixer does, sample for sample: every law, glides that
// end inside a block, requests in the middle of a glide, stereo and mono, before and after a
// second prepare at another rate.
TEST (DryWetStage, GivesJucesMixerSamplesBitForBit)
{
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (testing::Message() << channels << " channels");
        constexpr int maxBlock = 300;
        DryWetStage stage;
        juce::dsp::DryWetMixer<double> reference;
        stage.setMixingRule (3);
        stage.setDryProportion (0.4f);
        reference.setMixingRule (juce::dsp::DryWetMixingRule::sin4p5dB);
        reference.setWetMixProportion (static_cast<double> (1.0f - 0.4f));

        juce::Random random (5);
        for (const double rate : { 44100.0, 96000.0 })
        {
            stage.prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) channels });
            reference.reset();
            reference.prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) channels });

            for (int block = 0; block < 120; ++block)
            {
                if (block % 7 == 0)
                {
                    const int rule = random.nextInt (7);
                    const float dry = random.nextFloat();
                    stage.setMixingRule (rule);
                    stage.setDryProportion (dry);
                    reference.setMixingRule (static_cast<juce::dsp::DryWetMixingRule> (rule));
                    reference.setWetMixProportion (static_cast<double> (1.0f - dry));
                }

                const int n = 1 + random.nextInt (maxBlock);
                juce::AudioBuffer<double> io (channels, n), wet (channels, n);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        io.setSample (c, i, 2.0 * random.nextDouble() - 1.0);
                        wet.setSample (c, i, 2.0 * random.nextDouble() - 1.0);
                    }

                auto expected = wet;
                reference.pushDrySamples (juce::dsp::AudioBlock<const double> (io));
                reference.mixWetSamples (juce::dsp::AudioBlock<double> (expected));

                stage.mixInto (io, wet);
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ (channelOf (io, c), channelOf (expected, c)) << "block " << block << " channel " << c;
            }
        }
    }
}
