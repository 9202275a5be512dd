#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One-pole smoother: each step moves the current value by a fixed fraction of its distance to
// the target and snaps to the target once closer than 1e-6. Owners step it once per sample or
// once per block; the fraction scales with the spec's rate and block size accordingly.
class MSmoother : public juce::Component
{
public:
    MSmoother();

    // A time above 0 is stored; anything else keeps the stored time. The coefficient is then
    // recomputed from the stored time: larger times give faster approaches.
    void setTime (double newTime) noexcept;
    void setSpec (const juce::dsp::ProcessSpec& newSpec) noexcept;

    double getNextValue (double target) noexcept
    {
        // At the target a step changes nothing: (target - current) * coefficient is zero.
        if (current == target)
            return current = target;

        current = (target - current) * coefficient + current;

        if (std::abs (target - current) < threshold)
            current = target;

        return current;
    }

    double getCurrentValue() const noexcept { return current; }
    void setCurrentValue (double value) noexcept { current = value; }

    double getTime() const noexcept { return time; }

    // Closer to the target than this, a step lands on it.
    static constexpr double threshold = static_cast<double> (1.0e-6f);
    double getCoefficient() const noexcept { return coefficient; }

private:
    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    double current = 0.0;
    double time = 0.001;
    double coefficient = 0.0;
    static constexpr double maxTime = static_cast<double> (0.1f);
};
