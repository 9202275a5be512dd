#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A lamp that blinks once per period (in seconds, from a function object); periods under 0.1 s
// light it steadily. The light stays on for (1 + a) / 2 of each period, a falling with the period.
class Lamp : public juce::Component, public juce::MultiTimer
{
public:
    enum Timers { pollTimer = 50, lightOnTimer = 51, lightOffTimer = 52, fadeTimer = 53 };

    explicit Lamp (std::function<float()> periodSource);
    ~Lamp() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    // How long the light stays on and off in one period of T seconds, in whole milliseconds.
    static int onTimeMs (double period);
    static int offTimeMs (double period);

    double period = -1.0;
    juce::Image offImage, litImage;
    std::function<float()> periodSource;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> brightness;
    double paintedLevel = -1.0;

private:
    static float dutyShift (double period);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
