// A project opened in a host at any rate and block size: the delay's first echo lands at its set
// time from the very first block, through the VST3 interfaces as a DAW drives them.
#include <gtest/gtest.h>

#include "HostAudio.h"
#include "HostTest.h"

using namespace k746host;

TEST_F (HostTest, AProjectOpenedAtAnyRateAndBlockSizeEchoesOnTimeFromTheFirstBlock)
{
    // The project: the delay module alone, fully wet, one clean echo at 120 BPM, 1/8 (250 ms; a new
    // instance starts at 1/4, 500 ms).
    ASSERT_TRUE (host->prepare ({ 48000.0, 512, juce::AudioChannelSet::stereo() }));
    apply (*host, { { ids::reverbPower, 0.0f }, { ids::delayPower, 1.0f }, { ids::delayMix, 100.0f },
                    { ids::regen, 0.0f }, { ids::noiseSwitch, 0.0f }, { ids::modDepth, 0.0f },
                    { ids::texture, 0.0f }, { ids::mix, 100.0f }, { ids::clockRate, 120.0f },
                    { ids::delaySubDivision, 3.0f } });
    runSilence (*host, 0.05);
    const auto project = host->saveState();

    struct Setting
    {
        double rate;
        int blockSize;
    };
    // Hosts restore a project before they activate the plug-in, or once it is active.
    for (const bool restoredFirst : { true, false })
    {
        for (const Setting s : { Setting { 44100.0, 32 }, Setting { 48000.0, 64 }, Setting { 22050.0, 512 },
                                 Setting { 48000.0, 512 }, Setting { 96000.0, 4096 } })
        {
            SCOPED_TRACE (juce::String (s.rate) + " Hz, blocks of " + juce::String (s.blockSize)
                          + (restoredFirst ? ", restored before preparing" : ", restored after preparing"));
            juce::String error;
            auto opened = HostedPlugin::load (error);
            ASSERT_NE (opened, nullptr) << error;
            if (restoredFirst)
                opened->restoreState (project);
            ASSERT_TRUE (opened->prepare ({ s.rate, s.blockSize, juce::AudioChannelSet::stereo() }));
            if (! restoredFirst)
                opened->restoreState (project);

            const auto output = opened->process (impulse (2, (int) (1.2 * s.rate), 0, 0.5f), s.blockSize);
            for (int ch = 0; ch < 2; ++ch)
            {
                // Where the echo lands: its first sample at a tenth of its peak (the line band-limits
                // it, so the peak follows a little later).
                const float peak = std::abs (output.getSample (ch, peakIndex (output, ch)));
                ASSERT_GT (peak, 0.01f) << "channel " << ch;
                const double arrivalMs = 1000.0 * firstIndexAbove (output, ch, 0.1f * peak) / s.rate;
                EXPECT_NEAR (arrivalMs, 250.0, 1.0) << "channel " << ch;
            }
        }
    }
}
