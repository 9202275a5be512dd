#pragma once

#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// Final blend of a wet signal with the dry signal by a wet proportion and one of the seven mixing
// laws of juce::dsp::DryWetMixingRule (in declared order: linear, balanced, sin3dB, sin4p5dB,
// sin6dB, squareRoot3dB, squareRoot4p5dB), with the gains and 50 ms linear glides of
// juce::dsp::DryWetMixer, sample for sample, but blended in one pass without its dry store.
//
// Rule and proportion requests are kept in atomics and reach the gains on the audio thread at the
// start of each mix (and at prepare), never in the middle of a block.
class DryWetStage
{
public:
    DryWetStage();

    // Host thread: wetBuffer sized (channels, maximum block size) and cleared, mixer prepared.
    // The same rate and channel count again is a pause: the gains glide on as they were.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Any thread.
    void setMixingRule (int rule) noexcept;
    // Wet proportion := 1 - dry (single precision), limited to 0 ... 1.
    void setDryProportion (float dry) noexcept;

    // Not while a block is mixed: the gains stand at the latest requests without a glide.
    void settle() noexcept;

    int getMixingRule() const noexcept { return requestedRule; }
    double getWetProportion() const noexcept { return requestedWetProportion; }

    // Audio thread: io holds the dry signal on entry and the blend of it with wet on return (io
    // takes wet's channel count and length).
    void mixInto (juce::AudioBuffer<double>& io, const juce::AudioBuffer<double>& wet) noexcept;
    // The same with wetBuffer as the wet signal.
    void mixInto (juce::AudioBuffer<double>& io) noexcept { mixInto (io, wetBuffer); }

    juce::AudioBuffer<double> wetBuffer { 2, 4096 };

private:
    using Gain = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    void applyRequests() noexcept;
    // The applied rule's gains for the applied proportion become the glides' targets.
    void retarget() noexcept;
    // out = wet x wet gain + dry x dry gain for the first channels of each.
    void blend (const juce::AudioBuffer<double>& dry, const juce::AudioBuffer<double>& wet,
                juce::AudioBuffer<double>& out, int channels, int numSamples) noexcept;

    Gain dryGain, wetGain;
    RelaxedAtomic<int> requestedRule { 0 };
    RelaxedAtomic<double> requestedWetProportion { 1.0 };
    int appliedRule = 0;
    double appliedWetProportion = 1.0;
    double sampleRate = 44100.0;

    // The prepared channel count; 0 before the first prepare.
    int preparedChannels = 0;
};
