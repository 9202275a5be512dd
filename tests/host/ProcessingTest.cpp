// Bus layouts and audio as a VST3 host negotiates and runs them.
#include <gtest/gtest.h>

#include "HostTest.h"

using namespace k746host;

namespace
{
using Set = juce::AudioChannelSet;

// Settings under which the plug-in must leave the signal as it is, applied through the host
// before the pass-through check: both modules off and no wet saturation. The signal stays below
// the clipper's knee; float -> double -> float round trips leave at most rounding differences.
const std::vector<std::pair<juce::String, float>> transparentSettings {
    { "tb_k746_k742power_btn", 0.0f },
    { "tb_k746_k745power_btn", 0.0f },
    { "tb_k746_k741inputsat_sldr", 0.0f },
};
constexpr float passThroughTolerance = 1.0e-6f;

juce::String describe (const Set& input, const Set& output)
{
    return input.getDescription() + " -> " + output.getDescription();
}
} // namespace

TEST_F (HostTest, AcceptsMonoAndStereoOnlyWithTheSameSetOnBothSides)
{
    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (host->supportsLayout (c.input, c.output), c.accepted) << describe (c.input, c.output);

    // The host falls back to the plug-in's stereo layout after asking.
    EXPECT_EQ (host->instance().getMainBusNumInputChannels(), 2);
    EXPECT_EQ (host->instance().getMainBusNumOutputChannels(), 2);
}

TEST_F (HostTest, PassesAudioThroughUnderTransparentSettings)
{
    struct Case
    {
        Set channels;
        double sampleRate;
        int maximumBlockSize;
        int blockSize; // hosts may send blocks shorter than the prepared maximum
    };
    const Case cases[] = {
        { Set::stereo(), 48000.0, 512, 512 },
        { Set::mono(), 44100.0, 256, 256 },
        { Set::stereo(), 96000.0, 512, 100 },
        { Set::mono(), 48000.0, 1024, 1 },
        { Set::stereo(), 44100.0, 64, 64 },
    };

    for (const auto& [id, value] : transparentSettings)
        host->setValue (id, value);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels.getDescription() + " at " + juce::String (c.sampleRate) + " Hz in blocks of "
                      + juce::String (c.blockSize));
        ASSERT_TRUE (host->prepare ({ c.sampleRate, c.maximumBlockSize, c.channels }));
        ASSERT_EQ (host->instance().getTotalNumInputChannels(), c.channels.size());
        ASSERT_EQ (host->instance().getTotalNumOutputChannels(), c.channels.size());

        const auto input = testSignal (c.channels.size(), (int) (c.sampleRate / 20.0), c.sampleRate);
        const auto output = host->process (input, c.blockSize);

        ASSERT_EQ (output.getNumChannels(), input.getNumChannels());
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            float worst = 0.0f;
            int worstAt = 0;
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float error = std::abs (output.getSample (ch, i) - input.getSample (ch, i));
                if (error > worst)
                {
                    worst = error;
                    worstAt = i;
                }
            }
            EXPECT_LE (worst, passThroughTolerance) << "channel " << ch << ", sample " << worstAt;
        }
    }
}
