#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The numeric input and output level readout: peaks, or levels that rise at once and fall slowly
// a second after the last rise. Red from 0 dB up.
class IOMeter : public juce::Component, public juce::MultiTimer
{
public:
    using Source = std::function<float()>;
    enum Timers { pollTimer = 0, inputHoldTimer = 1, outputHoldTimer = 2 };

    // A linear ramp of 220 steps (5 ms at 44.1 kHz) toward a target.
    struct LevelRamp
    {
        float current = -60.0f, target = -60.0f;
        int remaining = 0;
        float step = 0.0f;
        int length = 220;

        void retarget (float newTarget);
        void advance (int steps);
    };

    IOMeter (Source inputLevel, Source inputPeak, Source outputLevel, Source outputPeak);
    ~IOMeter() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    // The number a side shows in the current mode.
    float shownInput() const noexcept { return displayMode == 1 ? inputRamp.current : inputPeakShown; }
    float shownOutput() const noexcept { return displayMode == 1 ? outputRamp.current : outputPeakShown; }

    Source inputLevel, inputPeak, outputLevel, outputPeak;
    LevelRamp inputRamp, outputRamp;
    float inputPeakShown = -60.0f, outputPeakShown = -60.0f;
    bool inputHoldOver = true, outputHoldOver = true;
    int displayMode = 0;

private:
    // What the readout shows, as one text: both numbers and their colours.
    juce::String shownReading() const;
    juce::String painted;
    void pollSide (const Source& level, const Source& peak, LevelRamp& ramp, float& peakShown, bool& holdOver, int holdTimer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
};
