#pragma once

#include "dsp/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// Final blend of a wet signal with the dry signal by a wet proportion and one of the seven mixing
// laws of juce::dsp::DryWetMixingRule (in declared order: linear, balanced, sin3dB, sin4p5dB,
// sin6dB, squareRoot3dB, squareRoot4p5dB).
//
// The mixer's setters are not thread-safe, so rule and proportion requests are kept in atomics
// and handed to the mixer on the audio thread at the start of each mix (and at prepare), never in
// the middle of a block.
class DryWetStage
{
public:
    DryWetStage();

    // Host thread: wetBuffer sized (channels, maximum block size) and cleared, mixer prepared.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Any thread.
    void setMixingRule (int rule) noexcept;
    // Wet proportion := 1 - dry (single precision), limited to 0 ... 1.
    void setDryProportion (float dry) noexcept;

    int getMixingRule() const noexcept { return requestedRule; }
    double getWetProportion() const noexcept { return requestedWetProportion; }

    // Audio thread: io holds the dry signal on entry and the blend of it with wetBuffer on return
    // (io takes wetBuffer's channel count and length). The owner fills wetBuffer just before,
    // with wetBuffer.makeCopyOf (wet, true).
    void mixInto (juce::AudioBuffer<double>& io) noexcept;

    juce::AudioBuffer<double> wetBuffer { 2, 4096 };

private:
    void applyRequests() noexcept;

    juce::dsp::DryWetMixer<double> mixer;
    RelaxedAtomic<int> requestedRule { 0 };
    RelaxedAtomic<double> requestedWetProportion { 1.0 };
    int appliedRule = 0;
    double appliedWetProportion = 1.0;

    // What the mixer's internal buffers were prepared for; 0 before the first prepare.
    int preparedChannels = 0;
    int preparedBlockSize = 0;
};
