#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text readout on a dark box: polls its text every 30 ms; when its owner asks (timer 0), it
// fades in, holds a second and fades out. Clicks pass through it.
class LabelComponent : public juce::Component, public juce::MultiTimer
{
public:
    enum Timers { fadeInTimer = 0, fadeOutTimer = 1, holdTimer = 2, pollTimer = 3 };

    explicit LabelComponent (std::function<juce::String()> provider);
    ~LabelComponent() override;

    // What the panels do to show the readout: stop the fade-out, start the fade-in.
    void fadeIn (int periodMs = 25);

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    std::function<juce::String()> provider;
    juce::String text;
    float alpha = 0.0f;
    juce::Rectangle<int> box;

private:
    // The text's font: 0.85 of the height, narrowed only as far as the text needs to fit the width.
    juce::Font textFont() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};
