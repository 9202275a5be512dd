// A host deactivates and re-activates the plug-in whenever it reports a new latency, in the
// middle of playback. At the same rate the output plays on through it exactly as without it,
// without a hole.
#include <gtest/gtest.h>

#include "HostAudio.h"
#include "HostTest.h"

using namespace k746host;

namespace
{
juce::AudioBuffer<float> part (const juce::AudioBuffer<float>& signal, int start, int length)
{
    juce::AudioBuffer<float> copy (signal.getNumChannels(), length);
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        copy.copyFrom (ch, 0, signal, ch, start, length);
    return copy;
}

int longestRunOfZeros (const juce::AudioBuffer<float>& audio)
{
    int longest = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0, run = 0; i < audio.getNumSamples(); ++i)
        {
            run = audio.getSample (ch, i) == 0.0f ? run + 1 : 0;
            longest = juce::jmax (longest, run);
        }
    return longest;
}
} // namespace

TEST_F (HostTest, AReactivationAtTheSameRatePlaysOn)
{
    constexpr double rate = 48000.0;
    const int second = (int) rate;
    const auto input = sine (2, 2 * second, rate, 440.0, 0.5f);

    struct Case
    {
        const char* name;
        Settings settings;
    };
    const Case cases[] {
        { "oversampled, reverb half wet", { { ids::oversampling, 1.0f }, { ids::noiseSwitch, 0.0f }, { ids::reverbMix, 50.0f } } },
        { "oversampled, dry only", { { ids::oversampling, 1.0f }, { ids::noiseSwitch, 0.0f }, { ids::mix, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The second second in blocks of 256: after a re-activation for them, or without one.
        juce::AudioBuffer<float> later[2];
        for (const bool reactivated : { false, true })
        {
            juce::String error;
            auto plugin = HostedPlugin::load (error);
            ASSERT_NE (plugin, nullptr) << error;
            ASSERT_TRUE (plugin->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
            apply (*plugin, c.settings);

            plugin->process (part (input, 0, second), 512);
            if (reactivated)
                ASSERT_TRUE (plugin->prepare ({ rate, 256, juce::AudioChannelSet::stereo() }));
            later[reactivated ? 1 : 0] = plugin->process (part (input, second, second), 256);
        }

        // As far apart as two renders of the same settings may be (-107 dBFS).
        EXPECT_LE (largestDifference (later[0], later[1]), 4.5e-6f);
        EXPECT_LE (longestRunOfZeros (later[1]), 2);
    }
}
