#pragma once

#include "dsp/toolkit/DelayL.h"
#include "dsp/toolkit/Iir.h"
#include "dsp/toolkit/MSmoother.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/OnePoleHP.h"
#include "dsp/toolkit/OnePoleLP.h"
#include "dsp/toolkit/RelaxedAtomic.h"
#include "dsp/toolkit/SineWave.h"

#include <juce_dsp/juce_dsp.h>

namespace stk
{

// One channel of an analogue bucket-brigade delay. Per sample the input is compressed,
// band-limited, optionally driven through a polynomial shaper with signal-modulated noise,
// delayed by a clocked line whose time a sine oscillator modulates, band-limited again, expanded,
// high-passed and fed back into the compressor (through a second line of the same length when
// ping-pong is on).
//
// The setters are single-value stores that any thread may call; the smoothers turn each change
// into a glide. tick() runs on the audio thread; prepare() and reset() while no sample is ticked.
class BBDelay
{
public:
    explicit BBDelay (DSPContext* context);
    virtual ~BBDelay() = default;

    BBDelay (const BBDelay&) = delete;
    BBDelay& operator= (const BBDelay&) = delete;

    // Back to the construction settings; lines and filters are silenced and the delay time is
    // parked at the maximum until the owner sets one.
    void reset();
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Every control and the clock stand at their settings at once instead of gliding there from
    // wherever they were: the first sample after a prepare sounds as the settings say. Not while
    // the line is processed.
    void settleGlides() noexcept;

    // Seconds, limited to 1 ms ... 18 s inside the tick. A value that is not finite is ignored.
    void setDelayTime (double seconds) noexcept;
    float getDelayTime() const noexcept { return static_cast<float> (delayTime.load()); }
    // The time (seconds, limited) the clock runs at now, where its glide toward the set time has
    // brought it (audio thread, or once nothing is processed).
    double getClockTime() const noexcept { return delayTimeLowPass.getState(); }

    // Regeneration 0 ... 1; the loop uses a quarter of it.
    void setRegen (double value) noexcept { feedback = 0.25 * value; }
    double getFeedback() const noexcept { return feedback; }

    // Share of the shaped and noisy signal on the line's input ("texture").
    void setBbdAmount (float value) noexcept { amount = static_cast<double> (value); }
    double getBbdAmount() const noexcept { return amount; }

    void setModRate (float hz) noexcept;
    void setModDepth (float value) noexcept { modDepth = static_cast<double> (std::min (value, 1.0f)); }
    void setNoiseLevel (float decibels) noexcept;
    void setNoiseEnabled (bool enabled) noexcept { noiseSwitch = enabled ? 1.0 : 0.0; }
    void setPingPong (bool enabled) noexcept { pingPong = enabled; }
    void setShaperDrive (float value) noexcept { drive = value; }
    float getShaperDrive() const noexcept { return drive; }
    void setWetMix (double wet) noexcept { wetMix = wet; }

    // Texture, feedback and drive to 0 (they glide there).
    void mute() noexcept;

    double tick (double in) noexcept;

    // A block of samples in place: the same as ticking each one. The settings are read once at
    // the start of the block.
    void process (double* samples, int numSamples) noexcept;

    // Two lines (a left and a right channel) over one block each, side by side: every sample of
    // each is what its own process() gives, and the shared noise generator ends where the first
    // line's block followed by the second's would leave it.
    static void processPair (BBDelay& first, BBDelay& second, double* firstSamples, double* secondSamples,
                             int numSamples) noexcept;

    // Audio thread: true unless the signal state has gone infinite or NaN.
    bool hasFiniteState() const noexcept;
    // Audio thread: silences the signal state (lines, filters, compander) without touching the
    // settings; the recovery from a non-finite state.
    void clearSignalState() noexcept;
    // Audio thread: the same silence, with the lines' memory zeroed a slice at a time by
    // continueSilencing instead of at once (they read as silent from now on).
    void silenceGradually() noexcept;
    void continueSilencing (std::size_t slots) noexcept;

    unsigned long getMaximumDelay() const noexcept { return maxDelay; }
    double getSampleRate() const noexcept { return sampleRate; }

    // The waveshaper of the line input. Drive sets the odd and even terms c3 = drive / 8 and
    // c5 = drive / 18; beyond +-1 it holds constants that step by c3 from the inner curve.
    static float shape (float s, float drive) noexcept;

    // Clock to line delay in samples: the time (seconds) at the sample rate, swung by up to
    // +-70 % by lfo x depth, never below one sample or above maxDelaySamples.
    static double delayInSamples (double seconds, double rate, double lfo, double depth,
                                  double maxDelaySamples) noexcept;

    static constexpr float minimumTime = 0.001f;
    static constexpr float maximumTime = 18.0f;

private:
    // The block loop for one line (double) or two side by side (DoublePair, a lane each).
    template <typename V> struct LaneSettings;
    template <typename V>
    static void processLanes (BBDelay* const* lines, double* const* samples, int numSamples) noexcept;
    template <typename V, bool settled>
    static void runLanes (BBDelay* const* lines, double* const* samples, int numSamples,
                          const LaneSettings<V>& settings) noexcept;

    void setFilterTables();
    // The filters, the compander and the loop's carried samples to silence.
    void clearFilterState() noexcept;
    void setOnePoleCoefficients() noexcept;
    void setNoiseColour (double rate) noexcept;

    DSPContext* const context;

    // Settings.
    double sampleRate = 44100.0;
    RelaxedAtomic<double> delayTime { 0.0 };
    RelaxedAtomic<double> wetMix { 0.5 };
    RelaxedAtomic<double> feedback { 0.2 };
    RelaxedAtomic<double> amount { 1.0 };
    RelaxedAtomic<double> modRate { 1.0 };
    RelaxedAtomic<double> modDepth { 0.0 };
    RelaxedAtomic<double> noiseSwitch { 0.0 };
    RelaxedAtomic<float> noiseLevel { 0.0f };
    RelaxedAtomic<float> noiseGain { 1.0f }; // 10^(noiseLevel / 20), kept with the level
    RelaxedAtomic<bool> pingPong { false };
    RelaxedAtomic<float> drive { 1.0f };
    unsigned long maxDelay = 793800;
    bool prepared = false;

    // Signal state carried between ticks.
    double compressed = 1.0;
    double feedbackSignal = 0.0;
    double previousOutput = -101.0;

    SingleDelayL lineA; // its inputs are single-precision values
    DelayL lineB;
    Iir antiAlias;           // I1
    Iir reconstructionFirst; // I2
    Iir reconstructionSecond; // I3
    Iir compressorEnvelope;  // I4
    Iir expanderEnvelope;    // I5
    SineWave modulation;
    OnePoleHP outputHighPass;   // 50 Hz
    OnePoleLP delayTimeLowPass; // 2 Hz
    // The noise colour: a state-variable low-pass at 100 Hz, Q 0.707 (topology-preserving form).
    double noiseColourG = 0.0, noiseColourH = 0.0, noiseColourR2 = 0.0;
    double noiseColourS1 = 0.0, noiseColourS2 = 0.0;
    MSmoother depthSmoother;
    MSmoother amountSmoother;
    MSmoother feedbackSmoother;
    MSmoother delayTimeSmoother;
    MSmoother driveSmoother;
};

} // namespace stk
