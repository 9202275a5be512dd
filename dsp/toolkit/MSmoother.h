#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One-pole smoother: each step moves the current value by a fixed fraction of its distance to
// the target and snaps to the target once closer than 1e-6.
//
// How the fraction follows the spec depends on the pace the owner chooses:
// - bySpec: the fraction is time x rate x block size / (44100 x 256), per step, however often
//   the owner steps. The editor's widgets step on their own timers at fixed settings.
// - perSample, perBlock: the engine's glides take the same time in seconds at every rate and
//   block size. The fraction is the one bySpec gives at 48 kHz with 512-sample blocks, taken
//   once per sample (perSample) or once per 512 samples (perBlock) at 48 kHz, and rescaled so
//   that the remaining distance shrinks at that same rate per second. At 48 kHz a perSample
//   smoother, and a perBlock smoother stepped over 512 samples, use exactly that fraction.
class MSmoother : public juce::Component
{
public:
    enum class Pace
    {
        bySpec,
        perSample,
        perBlock
    };

    MSmoother();

    // A time above 0 is stored; anything else keeps the stored time. The coefficient is then
    // recomputed from the stored time: larger times give faster approaches.
    void setTime (double newTime) noexcept;
    void setSpec (const juce::dsp::ProcessSpec& newSpec) noexcept;
    void setSpec (const juce::dsp::ProcessSpec& newSpec, Pace newPace) noexcept;

    // One step (bySpec, perSample).
    double getNextValue (double target) noexcept
    {
        return stepWith (target, coefficient);
    }

    // One step for a block of numSamples samples (perBlock; bySpec and perSample take a step of
    // their own whatever the length).
    double getNextValueForBlock (double target, int numSamples) noexcept
    {
        return stepWith (target, pace == Pace::perBlock ? blockCoefficient (numSamples) : coefficient);
    }

    double getCurrentValue() const noexcept { return current; }
    void setCurrentValue (double value) noexcept { current = value; }

    double getTime() const noexcept { return time; }

    // Closer to the target than this, a step lands on it.
    static constexpr double threshold = static_cast<double> (1.0e-6f);
    // The fraction of one step (for perBlock, of a step over a block of the prepared size).
    double getCoefficient() const noexcept { return coefficient; }

    // The setting at which the engine's glides keep the speed of a fraction per step.
    static constexpr double referenceRate = 48000.0;
    static constexpr int referenceBlockSize = 512;

private:
    double stepWith (double target, double k) noexcept
    {
        // At the target a step changes nothing: (target - current) * k is zero.
        if (current == target)
            return current = target;

        current = (target - current) * k + current;

        if (std::abs (target - current) < threshold)
            current = target;

        return current;
    }

    double blockCoefficient (int numSamples) noexcept;
    void updateCoefficients() noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    Pace pace = Pace::bySpec;
    double current = 0.0;
    double time = 0.001;
    double coefficient = 0.0;
    // The fraction at the reference setting, and the block length the cached one was made for.
    double referenceCoefficient = 0.0;
    int cachedBlockLength = -1;
    double cachedBlockCoefficient = 0.0;
    static constexpr double maxTime = static_cast<double> (0.1f);
};
