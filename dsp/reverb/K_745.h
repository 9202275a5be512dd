#pragma once

// dsp/reverb: the plate reverb module and its plate.

#include "dsp/stages/DryWetStage.h"
#include "dsp/stages/FlushSequence.h"
#include "dsp/stages/GainRamp.h"
#include "dsp/stages/K_748.h"
#include "dsp/reverb/Lexicon.h"
#include "dsp/dynamics/ModuleDucker.h"
#include "dsp/stages/ModuleTail.h"
#include "dsp/stages/OversamplingManager.h"
#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

class DSPContext;

// The plate reverb module: per block it copies the block, trims the copy, runs the plate on it
// sample by sample, saturates it (oversampled when oversampling is on), trims it again, ducks it
// by the module's input when the ducker is on, and blends it with the block by its own mix.
//
// Setters may be called from any thread. A flush fades the tank out by muting its decay, mutes
// it again after 400 ms of processed audio and restores it after 800 ms; the audio thread
// performs the timed steps.
class K_745 : public juce::MultiTimer
{
public:
    explicit K_745 (DSPContext* context);
    ~K_745() override;

    // Host thread. A new sample rate starts the plate and the filters silent: what they hold was
    // recorded at the old rate. Another block size at the same rate and channel count is a
    // pause: the plate, oversampling filters, latency lines and ducker play on from where they
    // were.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // After prepare and the settings that follow it: the decay, the band limits, the gliding
    // lines (pre-delay and plate), the mix and the trims stand at their settings, so the first
    // block sounds as the settings say.
    void settleGlides() noexcept;

    // Audio thread: one block in place. Blocks up to the prepared size and channel count never
    // allocate.
    void process (juce::AudioBuffer<double>& io) noexcept;
    // Audio thread, for each block in which the module is off (its power switch). The first one
    // silences the module, so that it starts from silence when switched on again: the filters
    // and the oversampling filters at once, the plate's lines a slice per sample (they read as
    // silent from now on, and the rest of the slices follow in the blocks after, on or off).
    void rest (int numSamples) noexcept;

    // The saturation step run on the (possibly oversampled) block, sample by sample.
    void saturateBlock (juce::dsp::AudioBlock<double>& block) noexcept;

    // Any thread: the module ducker's gain-reduction reading in dB.
    double getGainReduction() const noexcept { return tail.getGainReduction(); }

    // Any thread, real-time safe: mutes the tank's decay now and (re)starts the timed steps.
    void flushModule() noexcept;

    // Audio thread, before every stretch the processor processes, whether or not the module
    // runs: performs the timed flush step that is due after the audio processed so far.
    void advanceFlush (int numSamples) noexcept;

    // Not while a block is processed, after settings were applied again (a prepare): while a
    // flush sequence runs, the decay is muted again, so that only the sequence's own restore
    // brings it back.
    void holdFlushMute() noexcept;

    void timerCallback (int timerId) override;

    // v in 0 ... 1.
    void setDecay (float v) noexcept;
    // Percentages.
    void setDiffusion (float first, float second) noexcept;
    // 1: medium plate, 2: large plate, anything else: small plate.
    void setPlateSize (int index);
    void setDamping (float hz) noexcept;
    void setPreDelay (float ms) noexcept;
    void setHighPassCutoff (float hz) noexcept;
    void setLowPassCutoff (float hz) noexcept;
    // x in 0 ... 1: the wet proportion.
    void setMix (float x) noexcept;
    void setMixingRule (int rule) noexcept;
    void setSaturation (float amount) noexcept;
    void setInputGain (float gain) noexcept;
    void setOutputGain (float gain) noexcept;
    void setDuckerEnabled (int enabled) noexcept;

    float getDecayValue() const noexcept { return decayValue; }
    bool isDuckerEnabled() const noexcept { return tail.isDuckerEnabled(); }

    OversamplingManager& getOversampling() noexcept { return tail.oversampling; }
    DuckCompressor& getDuckerLeft() noexcept { return tail.ducker.left; }
    DuckCompressor& getDuckerRight() noexcept { return tail.ducker.right; }
    stk::Lexicon& getPlate() noexcept { return plate; }
    const stk::Lexicon& getPlate() const noexcept { return plate; }

private:
    void restoreDecay() noexcept;
    void continueClearing (int numSamples) noexcept;
    void runPlate (juce::AudioBuffer<double>& buffer) noexcept;

    DSPContext* const context;

    ModuleTail tail;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    stk::Lexicon plate;
    std::unique_ptr<GainRamp> inputTrim;
    std::unique_ptr<DryWetStage> dryWet;
    RelaxedAtomic<float> decayValue { 0.0f };

    // The processed copy of the block, sized in prepare.
    juce::AudioBuffer<double> work;
    FlushSequence flushSequence { 0.4, 0.8 };

    // Audio thread: the module was off (rest) since it last processed a block.
    bool resting = false;

    // The channel count of the last prepare; 0 before the first.
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (K_745)
};
