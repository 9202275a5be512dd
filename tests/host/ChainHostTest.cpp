// The block stage and the effect chain as a host hears them: bypass, the transparent chain,
// polarity, the latency the host reads against the delay it measures, and every block size a
// host may send.
#include <gtest/gtest.h>

#include "HostAudio.h"
#include "HostTest.h"

#include <array>

using namespace k746host;

namespace
{
using Set = juce::AudioChannelSet;

constexpr double rate = 48000.0;

// Routings of the two modules, by "Processing Type" and "Module Order".
struct Routing
{
    const char* name;
    float parallel;
    float moduleOrder;
};

constexpr Routing routings[] {
    { "BBD>REV", 0.0f, 0.0f },
    { "REV>BBD", 0.0f, 1.0f },
    { "parallel", 1.0f, 0.0f },
};

struct Powers
{
    float delay;
    float reverb;
};

constexpr Powers powerCombinations[] { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f } };

juce::String describe (const Routing& routing, const Powers& powers)
{
    return juce::String (routing.name) + ", BBD " + (powers.delay != 0.0f ? "on" : "off") + ", REV "
           + (powers.reverb != 0.0f ? "on" : "off");
}
} // namespace

TEST_F (HostTest, BypassHandsTheHostItsInputDelayedByTheReportedLatency)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, Set::stereo() }));

    // Default settings: both modules run, so the bypassed output must not contain any of them.
    for (const float oversampling : { 0.0f, 1.0f, 0.0f })
    {
        SCOPED_TRACE (oversampling != 0.0f ? "OS on" : "OS off");
        apply (*host, { { ids::bypass, 1.0f }, { ids::oversampling, oversampling } });
        runSilence (*host, 0.05);
        const int latency = host->waitForLatency (oversampling != 0.0f ? 147 : 0);
        if (oversampling != 0.0f)
            ASSERT_GT (latency, 0) << "oversampling reports no latency";
        else
            ASSERT_EQ (latency, 0);

        const auto input = testSignal (2, 12000, rate);
        const auto output = host->process (input, 512);
        EXPECT_EQ (largestDifference (output, input, latency), 0.0f) << "latency " << latency;
    }
}

TEST_F (HostTest, TransparentChainPassesSignalsBelowTheClipperKneeAndPolarityFlipInvertsThem)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, Set::stereo() }));
    applyTransparentSettings (*host);

    struct Signal
    {
        const char* name;
        juce::AudioBuffer<float> samples;
    };
    // The clipper's knee starts half a decibel below full scale; -1.2 dBFS stays below it.
    const Signal signals[] {
        { "test signal", testSignal (2, 9600, rate) },
        { "997 Hz at -1.2 dBFS", sine (2, 9600, rate, 997.0, 0.8710f) },
    };

    for (const float polarity : { 0.0f, 1.0f })
    {
        host->setValue (ids::polarity, polarity);
        for (const auto& signal : signals)
        {
            SCOPED_TRACE (juce::String (signal.name) + (polarity != 0.0f ? ", flipped" : ""));
            auto expected = signal.samples;
            if (polarity != 0.0f)
                expected.applyGain (-1.0f);
            const auto output = host->process (signal.samples, 512);
            EXPECT_LE (largestDifference (output, expected), 1.0e-6f);
        }
    }
}

TEST_F (HostTest, LatencyReadAfterSwitchingOversamplingOnIsTheDelayOfTheDryPath)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, Set::stereo() }));
    ASSERT_EQ (host->latencySamples(), 0);

    constexpr int impulseAt = 100;
    constexpr float amplitude = 0.5f;
    const auto input = impulse (2, 1024, impulseAt, amplitude);

    for (const auto& routing : routings)
        for (const auto& powers : powerCombinations)
        {
            SCOPED_TRACE (describe (routing, powers));
            // "Mix" 0: the host hears only the dry path, which the latency lines delay by whole
            // samples, so the impulse must come back unchanged at one position
            // (the mixer ramps to a new proportion over 50 ms).
            apply (*host, { { ids::oversampling, 0.0f }, { ids::mix, 0.0f } });
            runSilence (*host, 0.1);
            apply (*host, { { ids::parallel, routing.parallel }, { ids::moduleOrder, routing.moduleOrder },
                            { ids::delayPower, powers.delay }, { ids::reverbPower, powers.reverb },
                            { ids::oversampling, 1.0f } });
            runSilence (*host, 0.02);

            const auto output = host->process (input, 512);
            std::array<int, 2> measured {};
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto hits = indicesAbove (output, ch, 0.0f);
                ASSERT_EQ (hits.size(), 1u) << "channel " << ch << ": the impulse is smeared or lost";
                EXPECT_EQ (output.getSample (ch, hits[0]), amplitude);
                measured[(size_t) ch] = hits[0] - impulseAt;
            }
            EXPECT_GT (measured[0], 0);
            EXPECT_EQ (measured[1], measured[0]);
            EXPECT_EQ (host->waitForLatency (measured[0]), measured[0]);
        }
}

TEST_F (HostTest, OversampledWetPathLinesUpWithTheReportedLatencyInEveryRouting)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, Set::stereo() }));

    constexpr int impulseAt = 100;
    constexpr float amplitude = 0.5f;
    const auto input = impulse (2, 1024, impulseAt, amplitude);

    // The modules pass their input dry, so the wet path is the modules' dry alignment plus the
    // oversampled saturation stage, whose linear-phase filters centre the impulse on the latency.
    apply (*host, { { ids::oversampling, 1.0f }, { ids::wetSaturation, 0.0f }, { ids::delayMix, 0.0f },
                    { ids::reverbMix, 0.0f } });

    for (const auto& routing : routings)
        for (const auto& powers : powerCombinations)
        {
            SCOPED_TRACE (describe (routing, powers));
            apply (*host, { { ids::parallel, routing.parallel }, { ids::moduleOrder, routing.moduleOrder },
                            { ids::delayPower, powers.delay }, { ids::reverbPower, powers.reverb } });
            runSilence (*host, 0.1);

            const auto output = host->process (input, 512);
            const int latency = host->waitForLatency (peakIndex (output, 0) - impulseAt);
            for (int ch = 0; ch < 2; ++ch)
            {
                const int peak = peakIndex (output, ch);
                EXPECT_EQ (peak - impulseAt, latency) << "channel " << ch;
                // The half-band filters' pass-band ripple lowers the peak a little (about 0.2 dB).
                EXPECT_NEAR (output.getSample (ch, peak), amplitude, 0.03f * amplitude) << "channel " << ch;
                // Nothing comes out before the impulse goes in.
                EXPECT_LT (energy (output, 0, impulseAt), 1.0e-20);
            }
        }
}

TEST_F (HostTest, EveryBlockSizePassesTheInputThroughUnderTransparentSettings)
{
    applyTransparentSettings (*host);
    const auto input = testSignal (2, 20000, rate);

    ASSERT_TRUE (host->prepare ({ rate, 4096, Set::stereo() }));
    for (const int blockSize : { 1, 17, 512, 4096 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        EXPECT_LE (largestDifference (host->process (input, blockSize), input), 1.0e-6f);
    }

    // A host that raises its block size without preparing the plug-in again.
    ASSERT_TRUE (host->prepare ({ rate, 512, Set::stereo() }));
    ASSERT_TRUE (host->announceLongerBlocks (4096));
    for (const int blockSize : { 4096, 1500 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize) + " after preparing for 512");
        EXPECT_LE (largestDifference (host->process (input, blockSize), input), 1.0e-6f);
    }
}

TEST_F (HostTest, BlocksLongerThanPreparedRunEveryStageWithoutLosingAlignment)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, Set::stereo() }));
    ASSERT_TRUE (host->announceLongerBlocks (4096));

    // Both modules and all three oversamplers run on every block; "Mix" 0 lets the host check
    // the dry path exactly, "Mix" 100 that the wet path stays finite and bounded.
    apply (*host, { { ids::oversampling, 1.0f }, { ids::mix, 0.0f } });
    runSilence (*host, 0.05);
    const int latency = host->waitForLatency (147);
    ASSERT_GT (latency, 0);

    const auto input = testSignal (2, 24000, rate);
    EXPECT_EQ (largestDifference (host->process (input, 4096), input, latency), 0.0f);

    host->setValue (ids::mix, 100.0f);
    const auto wet = host->process (input, 3000);
    EXPECT_TRUE (allFinite (wet));
    EXPECT_LE (wet.getMagnitude (0, wet.getNumSamples()), 1.0f);
}
