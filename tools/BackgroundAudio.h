#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Audio running on its own thread about as fast as a host plays it (512-sample blocks of a quiet
// tone at 48 kHz), for tools that look at the editor while the processor works.
class BackgroundAudio : public juce::Thread
{
public:
    explicit BackgroundAudio (juce::AudioProcessor& p) : juce::Thread ("audio"), processor (p) {}
    ~BackgroundAudio() override { stopThread (2000); }

    void run() override
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! threadShouldExit())
        {
            for (int i = 0; i < block.getNumSamples(); ++i, phase += 440.0 / 48000.0)
                for (int c = 0; c < block.getNumChannels(); ++c)
                    block.setSample (c, i, 0.12f * (float) std::sin (juce::MathConstants<double>::twoPi * phase));
            processor.processBlock (block, midi);
            wait (10);
        }
    }

private:
    juce::AudioProcessor& processor;
};
