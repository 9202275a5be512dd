#pragma once

// dsp/stages: the stages both modules and the processor share: dry/wet mixing, gain ramps,
// saturation, oversampling with its latency lines, the end of each module's wet path and the
// timing of a module flush.

#include "dsp/stages/GainRamp.h"
#include "dsp/stages/K_748.h"
#include "dsp/dynamics/ModuleDucker.h"
#include "dsp/stages/OversamplingManager.h"
#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

class DSPContext;

// The end of both modules' wet path: saturation (oversampled when oversampling is on, with the
// module's dry input delayed to match), the output trim and the module ducker, which compresses
// the wet block against the dry one. Each module mixes the result with its dry input itself.
//
// Threads: process() on the audio thread; the setters on whichever thread changes a parameter;
// the prepare steps while no block is processed.
class ModuleTail
{
public:
    explicit ModuleTail (DSPContext* context);

    void prepareOversampling (const juce::dsp::ProcessSpec& spec) { oversampling.prepare (spec); }
    void prepareDucker (double sampleRate) { ducker.prepare (sampleRate); }
    // Audio thread: the next oversampled block starts with filters that hold nothing from before.
    void silenceFilters() noexcept { oversampling.rest(); }

    // Audio thread: `wet` is the module's processed block, `dry` its input, which is delayed in
    // place by the oversampling latency when oversampling is on.
    void process (juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& wet) noexcept;

    // The saturation step, sample by sample across channels (also the oversampler's step).
    void saturateBlock (juce::dsp::AudioBlock<double>& block) noexcept;

    void setSaturation (float amount) noexcept { saturation->setAmount (amount); }
    void setOutputGain (float gain) noexcept { outputTrim->setTarget (gain); }
    void setDuckerEnabled (int enabled) noexcept { duckerSwitch = enabled; }

    double getGainReduction() const noexcept { return ducker.getGainReduction(); }
    bool isDuckerEnabled() const noexcept { return duckerSwitch != 0; }

    OversamplingManager oversampling;
    ModuleDucker ducker;
    RelaxedAtomic<int> duckerSwitch { 0 };
    std::unique_ptr<GainRamp> outputTrim;
    std::unique_ptr<K_748> saturation;

private:
    const std::function<void (juce::dsp::AudioBlock<double>&)> saturateStep;

    JUCE_DECLARE_NON_COPYABLE (ModuleTail)
};
