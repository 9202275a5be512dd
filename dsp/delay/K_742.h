#pragma once

// dsp/delay: the bucket-brigade delay module: the module itself, its bucket-brigade line and the
// line's fixed filter tables.

#include "dsp/delay/BBDelay.h"
#include "dsp/toolkit/BandBiquad.h"
#include "dsp/toolkit/DelayL.h"
#include "dsp/stages/DryWetStage.h"
#include "dsp/dynamics/DuckCompressor.h"
#include "dsp/dynamics/ModuleDucker.h"
#include "dsp/stages/FlushSequence.h"
#include "dsp/stages/GainRamp.h"
#include "dsp/stages/K_748.h"
#include "dsp/toolkit/MSmoother.h"
#include "dsp/stages/ModuleTail.h"
#include "dsp/stages/OversamplingManager.h"
#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// The bucket-brigade delay module: a stereo effect processed in place on a double-precision
// block. Per block it copies the input, trims it, delays each channel by its offset, runs one
// bucket-brigade line per channel (the right one optionally through a ping-pong delay), band-
// filters, saturates (oversampled on request), trims the output, ducks it against the input,
// flips its polarity on request and blends it with the input by its own smoothed mix.
//
// Threads: process(), rest(), advanceMix() and advanceFlush() run on the audio thread; the
// setters on whichever thread changes a parameter (single-value stores read at the next block or
// sample); prepare() while no block is processed. flushModule() may be called on any thread, the
// audio thread included: it only stores values and flags.
class K_742 : public juce::MultiTimer
{
public:
    explicit K_742 (DSPContext* context);
    ~K_742() override;

    // A new sample rate starts every line and filter silent: what they hold was recorded at
    // the old rate. Another block size at the same rate and channel count is a pause: the lines,
    // filters, oversampling filters, latency lines and ducker play on from where they were.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // After prepare and the settings that follow it: every glide toward a setting (delay time,
    // regeneration, texture, drive, modulation depth, cutoffs, the gliding lines, the mix and the
    // trims) stands at its setting, so the first block sounds as the settings say.
    void settleGlides() noexcept;

    // Audio thread. Channels beyond the prepared count pass through untouched; blocks longer
    // than the prepared maximum are processed in pieces of that size.
    void process (juce::AudioBuffer<double>& io) noexcept;
    // Audio thread, for each block in which the module is off (its power switch). The first one
    // silences the module, so that it starts from silence when switched on again: the filters
    // and the oversampling filters at once, the lines a slice per sample (they read as silent
    // from now on, and the rest of the slices follow in the blocks after, on or off).
    void rest (int numSamples) noexcept;
    // Audio thread, once per host block before the chain, whether or not the module runs.
    void advanceMix (int numSamples) noexcept;
    // Audio thread, before every stretch the processor processes, whether or not the module
    // runs: performs the timed flush step that is due after the audio processed so far.
    void advanceFlush (int numSamples) noexcept;

    // Steps handed to the oversampler and used on the delay lines.
    void saturateBlock (juce::dsp::AudioBlock<double>& block) noexcept;
    static void delayLineBlock (stk::WindowedDelayL& line, juce::AudioBuffer<double>& buffer, int channel) noexcept;

    // Gain reduction of the module ducker for display, in dB (any thread).
    double getGainReduction() const noexcept { return tail.getGainReduction(); }

    // Mutes the lines' texture, feedback and drive at once and has the ping-pong and offset
    // lines cleared before the audio thread ticks them again; after 600 ms of processed audio
    // the lines are muted again and after 1200 ms restored. A flush during a running sequence
    // restarts it.
    void flushModule() noexcept;

    // Not while a block is processed, after settings were applied again (a prepare): while a
    // flush sequence runs, the lines are muted again, so that only the sequence's own restore
    // brings their texture, feedback and drive back.
    void holdFlushMute() noexcept;

    // 1: the repeated mute; 2: the restore (advanceFlush performs them when they are due).
    void timerCallback (int timerID) override;

    // Setters.
    void setDelayTimes (float leftSeconds, float rightSeconds) noexcept;
    void setOffsets (float leftSeconds, float rightSeconds) noexcept;
    void setRegen (float value) noexcept;
    void setBbdAmount (float value) noexcept;
    void setModRate (float hz) noexcept;
    void setModDepth (float depth) noexcept;
    void setNoiseLevel (float decibels) noexcept;
    void setNoiseEnabled (bool enabled) noexcept;
    void setPingPong (bool enabled) noexcept;
    void setMonoSum (bool enabled) noexcept { monoSum = enabled; }
    void setLowPassCutoff (float hz) noexcept;
    void setHighPassCutoff (float hz) noexcept;
    void setMix (float mix) noexcept { mixRequest = static_cast<double> (mix); }
    void setMixingRule (int rule) noexcept { dryWet->setMixingRule (rule); }
    void setPhaseFlip (bool flipped) noexcept { phaseFlip = flipped; }
    void setSaturation (float amount) noexcept { tail.setSaturation (amount); }
    void setInputGain (float gain) noexcept { inputTrim->setTarget (gain); }
    void setOutputGain (float gain) noexcept { tail.setOutputGain (gain); }
    void setDuckerEnabled (int enabled) noexcept { tail.setDuckerEnabled (enabled); }

    // The parts the parameter dispatch and the processor's chain reach directly.
    OversamplingManager& getOversampling() noexcept { return tail.oversampling; }
    DuckCompressor& getDuckerLeft() noexcept { return tail.ducker.left; }
    DuckCompressor& getDuckerRight() noexcept { return tail.ducker.right; }
    K_748& getSaturation() noexcept { return *tail.saturation; }

    // Read-only views for inspection.
    double getLowPassTarget() const noexcept { return lowPassTarget; }
    double getHighPassTarget() const noexcept { return highPassTarget; }
    bool isPingPong() const noexcept { return pingPong; }
    bool isMonoSum() const noexcept { return monoSum; }
    bool isDuckerEnabled() const noexcept { return tail.isDuckerEnabled(); }
    const stk::BBDelay& getLeftLine() const noexcept { return leftLine; }
    const stk::BBDelay& getRightLine() const noexcept { return rightLine; }
    const juce::dsp::IIR::Coefficients<double>& getLowPassCoefficients() const noexcept { return lowPass.getCoefficients(); }
    const juce::dsp::IIR::Coefficients<double>& getHighPassCoefficients() const noexcept { return highPass.getCoefficients(); }

    static constexpr int repeatMuteTimerId = 1;
    static constexpr int restoreTimerId = 2;

    // Band-filter cutoffs are designed at most at this fraction of the sample rate, where the
    // biquads are still stable.
    static constexpr double maximumCutoffRatio = 0.45;

private:
    void sizeLines (double sampleRate);
    void processPiece (juce::AudioBuffer<double>& io) noexcept;
    // The band filters on the processed copy, their cutoffs stepped along the way.
    void bandFilter (juce::AudioBuffer<double>& buffer) noexcept;
    void updateBandFilters (int numSamples) noexcept;
    void clearLinesForFlush() noexcept;
    void continueClearing (int numSamples) noexcept;
    void applyMixRequest() noexcept;
    void repeatMute() noexcept;
    void restoreAfterFlush() noexcept;

    DSPContext* const context;

    ModuleTail tail;
    stk::BBDelay leftLine;
    stk::BBDelay rightLine;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    stk::WindowedDelayL pingPongLine;
    stk::WindowedDelayL leftOffsetLine;
    stk::WindowedDelayL rightOffsetLine;
    RelaxedAtomic<bool> pingPong { false };
    RelaxedAtomic<bool> monoSum { false };
    RelaxedAtomic<double> lowPassTarget { 20000.0 };
    RelaxedAtomic<double> highPassTarget { 10.0 };
    MSmoother lowPassSmoother;
    MSmoother highPassSmoother;
    BandBiquad lowPass;
    BandBiquad highPass;
    juce::AudioBuffer<double> work;
    juce::SmoothedValue<double> mixRamp { 0.0 };
    std::unique_ptr<GainRamp> inputTrim;
    std::unique_ptr<DryWetStage> dryWet;
    RelaxedAtomic<bool> phaseFlip { false };
    RelaxedAtomic<float> regenValue { 0.0f };
    RelaxedAtomic<float> textureValue { 0.0f };

    // Hand-over between threads.
    RelaxedAtomic<double> mixRequest { 0.0 };
    std::atomic<bool> flushClearPending { false };
    FlushSequence flushSequence { 0.6, 1.2 };

    // Audio thread: the module was off (rest) since it last processed a block.
    bool resting = false;

    // What prepare sized the work buffer and the filters for.
    int preparedChannels = 0;
    int preparedBlockSize = 0;
};
