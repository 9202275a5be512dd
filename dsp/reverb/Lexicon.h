#pragma once

#include "dsp/toolkit/DelayL.h"
#include "dsp/toolkit/Effect.h"
#include "dsp/toolkit/MSmoother.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/OnePoleHP.h"
#include "dsp/toolkit/OnePoleLP.h"
#include "dsp/toolkit/RelaxedAtomic.h"
#include "dsp/toolkit/SineWave.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace stk
{

// Stereo plate reverb on a figure-of-eight tank designed at 29761 Hz. Each input has its own
// pre-delay, band-limiting filters and four allpass diffusers; the left diffused input feeds the
// right tank half and the right one the left half. Every length is scaled by the plate size, a
// little noise shaped by the left input is added, and fourteen taps on the tank lines make the
// outputs. The arithmetic runs in double with single-precision rounding at fixed points, which
// are part of the sound.
//
// Settings may be written from another thread while the audio thread ticks; each lands between
// two ticks.
class Lexicon : public Effect
{
public:
    explicit Lexicon (DSPContext* context);
    ~Lexicon() override;

    // Resizes the lines for the new rate and recomputes every length and oscillator rate.
    void sampleRateChanged (double newRate, double oldRate) override;

    // The reverb's memory is never silenced at once; a flush fades it through the decay instead.
    void clear() override {}

    // Not on the audio thread: every line, filter and carried sample falls silent at once (what
    // they hold was recorded at another rate).
    void silence() noexcept { clearState(); }
    // Audio thread: the same silence, with the lines' memory zeroed a slice at a time by
    // continueSilencing instead of at once (they read as silent from now on). The plate runs
    // sample by sample until every line is clean.
    void silenceGradually() noexcept;
    void continueSilencing (std::size_t slots) noexcept;

    // Host thread: smoother speeds, pre-delay capacity of eight seconds, gliding on every line.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // The decay, the band limits and every gliding line stand at their targets at once. Not while
    // the plate is processed. A modulated allpass that swings about its centre already (within
    // the modulation's reach of it) is left swinging: its target moves every sample, and placing
    // it there would jump by up to the lag of its glide.
    void settleGlides() noexcept;

    // Scales every line, modulation centre and output tap to the rate and the plate size.
    void updateDelayLengths (double rate);

    void setPreDelayTime (float seconds) noexcept;
    float getPreDelayTime() const noexcept { return preDelay; }

    // Gain of each pass through the tank, reached through the decay smoother.
    void setDecayGain (double gain) noexcept { decayGain = gain; }
    double getDecayGain() const noexcept { return decayGain; }

    // Input band limits in Hz, reached through their smoothers, two steps per sample.
    void setLowPassCutoff (double hz) noexcept { lowPassCutoff = hz; }
    void setHighPassCutoff (double hz) noexcept { highPassCutoff = hz; }
    double getLowPassCutoff() const noexcept { return lowPassCutoff; }
    double getHighPassCutoff() const noexcept { return highPassCutoff; }

    void setDecayDiffusion (double first, double second) noexcept;
    double getDecayDiffusion1() const noexcept { return decayDiffusion1; }
    double getDecayDiffusion2() const noexcept { return decayDiffusion2; }

    // Cutoff of the tank's damping low-passes; both coefficients follow at once.
    void setDamping (double hz) noexcept;
    double getDampingCutoff() const noexcept { return dampingCutoff; }
    double getDampingCoefficient() const noexcept { return dampingLeft.getCoefficient(); }

    // Stores the plate size only; the owner follows it with updateDelayLengths.
    void setPlateScale (double scale) noexcept { plateScale = scale; }
    double getPlateScale() const noexcept { return plateScale; }
    double getLengthFactor() const noexcept { return lengthFactor; }

    // One stereo sample; returns the left output, the right one is lastOut (1).
    double tick (double left, double right) noexcept;

    // A block in place: the same as ticking each pair of samples. Without a right channel the
    // left one feeds both inputs and receives the left output (mono).
    void process (double* left, double* right, int numSamples) noexcept;

    // Audio thread, at most once per block: when any part of the state has become infinite or
    // not a number (for instance after such an input), silences the whole plate so that it
    // recovers instead of ringing NaN forever. Returns whether it cleared.
    bool clearIfNotFinite() noexcept;

    static constexpr int numLines = 18;
    static constexpr double referenceRate = 29761.0;
    // The largest plate size the reverb module offers; every line is sized for it.
    static constexpr double largestScale = static_cast<double> (1.3f);
    // The tank and diffuser lines hold at least this many samples, enough for the largest plate
    // up to 226 kHz; above that they hold what the largest plate needs.
    static constexpr unsigned long minimumLineCapacity = 44100;

private:
    enum Line
    {
        preDelayL, preDelayR,
        diffuserL1, diffuserL2, diffuserL3, diffuserL4,
        diffuserR1, diffuserR2, diffuserR3, diffuserR4,
        allpass672, delay4453, allpass1800, delay3720,
        allpass908, delay4217, allpass2656, delay3163
    };

    struct Tap
    {
        Line line;
        int length;
    };

    static const std::array<double, numLines> baseLengths;
    static const std::array<Tap, 7> leftTaps;
    static const std::array<Tap, 7> rightTaps;

    // The longest delay a tank or diffuser line holds at this sample rate (the working rate never
    // exceeds it): its length at the largest plate, with the modulated allpasses' excursion and
    // room for a stretch read ahead on top. The lines are sized to it whenever the rate changes,
    // so no plate size needs memory later.
    static unsigned long lineCapacity (int line, double sampleRate) noexcept;
    void sizeLines (double rate);
    // A stretch of samples is at most this long.
    static constexpr int chunk = 256;

    // The inputs of `count` samples through noise, pre-delay, band limits and diffusers, into
    // diffusedLeft and diffusedRight; dryLeft receives the left input with its noise, dryRight
    // the right input, decay the decay gain of each sample.
    void runInputs (const double* left, const double* right, int count, double* dryLeft, double* dryRight,
                    double* decay) noexcept;
    // The stages of runInputs after the pre-delays, on diffusedLeft and diffusedRight in place,
    // the two channels side by side.
    void bandLimitInputs (int count, const float* highPassLeft, const float* highPassRight,
                          const double* lowPassLeft, const double* lowPassRight) noexcept;
    void diffuseInputs (int count) noexcept;

    // A tank line, ticked sample by sample or, when it can be, read ahead for the stretch and
    // written after it. A modulated line has a target delay for each sample.
    struct TankLine
    {
        DelayL* line = nullptr;
        bool ahead = false;
        double targets[chunk];
        double history[chunk + 1]; // the line's output before the stretch, then its outputs for it
        double inputs[chunk];

        double* outputs() noexcept { return history + 1; }

        // With `ahead` known to be true the readings need no test.
        template <bool allAhead>
        double lastOut (int i) const noexcept
        {
            return allAhead || ahead ? history[i] : line->lastOut();
        }
        template <bool allAhead>
        double tick (int i, double x) noexcept
        {
            if (! allAhead && ! ahead)
                return line->tick (x);
            inputs[i] = x;
            return history[i + 1];
        }
        template <bool allAhead>
        void tickModulated (int i, double x) noexcept
        {
            if (! allAhead && ! ahead)
            {
                line->setTargetDelay (targets[i]);
                line->tick (x);
                return;
            }
            inputs[i] = x;
        }
    };

    enum TankLineIndex { fixed4453, fixed3720, fixed4217, fixed3163, modulated672, modulated908, modulated1800, modulated2656 };

    // The modulated lines' targets for the stretch, and the tank lines read ahead where they can be.
    void readTankAhead (int count) noexcept;
    // Sample i of the stretch through the tank, from the two diffused inputs and the decay gain;
    // allAhead where every tank line was read ahead.
    template <bool allAhead>
    void tickTank (int i, double diffusedLeft, double diffusedRight, double decay) noexcept;
    // The output taps of the last `count` samples, oldest first (valid while each tap's offset
    // plus count fits in its line's memory).
    void tapSums (const std::array<Tap, 7>& taps, const int* offsets, int count, double* sums) const noexcept;
    // How many samples may pass before the output taps must be read.
    int tapRoom (const int* leftOffsets, const int* rightOffsets) const noexcept;
    void clearState() noexcept;
    void clearFilterState() noexcept;
    float highPassCoefficient (float cutoff, double rate) noexcept;
    double lowPassCoefficient (double cutoff, double rate) noexcept;

    std::array<DelayL, numLines> lines;
    std::array<SineWave, 4> oscillators;
    OnePoleLP inputLowPassL, inputLowPassR;
    OnePoleHP inputHighPassL, inputHighPassR;
    OnePoleLP dampingLeft, dampingRight;
    MSmoother decaySmoother;
    Noise noise;
    OnePoleLP noiseShaper; // 1 kHz low-pass of the left input that scales the noise
    MSmoother lowPassSmoother, highPassSmoother;

    RelaxedAtomic<double> plateScale { 1.0 };
    RelaxedAtomic<double> lengthFactor { 0.0 };
    RelaxedAtomic<float> preDelay { 0.0f };
    RelaxedAtomic<double> highPassCutoff { 100.0 };
    RelaxedAtomic<double> lowPassCutoff { 11000.0 };
    RelaxedAtomic<double> decayGain { static_cast<double> (0.8f) };
    RelaxedAtomic<double> dampingCutoff { 12000.0 };
    const double inputDiffusionL[4] { 0.75, 0.75, 0.625, 0.625 };
    const double inputDiffusionR[4] { 0.75, 0.75, 0.625, 0.625 };
    RelaxedAtomic<double> decayDiffusion1 { static_cast<double> (0.7f) };
    RelaxedAtomic<double> decayDiffusion2 { 0.5 };
    RelaxedAtomic<double> excursion { 0.0 };
    std::array<RelaxedAtomic<double>, 4> modulationCentres {};
    std::array<RelaxedAtomic<int>, 7> leftTapOffsets {};
    std::array<RelaxedAtomic<int>, 7> rightTapOffsets {};

    // The input filters' coefficients are recomputed only when the smoothed cutoff or the rate
    // moved since the last computation; the same arguments give the same exponential.
    float cachedHighPassCutoff = 0.0f;
    double cachedHighPassRate = 0.0;
    float cachedHighPassCoefficient = 1.0f;
    double cachedLowPassCutoff = 0.0;
    double cachedLowPassRate = 0.0;
    double cachedLowPassCoefficient = 1.0;

    // Stays 0 while every input is finite; becomes NaN after an infinite or NaN input.
    double inputProbe = 0.0;

    // The diffused inputs and the tank lines of the current stretch (here rather than on the
    // audio thread's stack, which they would take tens of kilobytes of).
    alignas (16) double diffusedLeft[chunk] {};
    alignas (16) double diffusedRight[chunk] {};
    std::array<TankLine, 8> tank {};
};

} // namespace stk
