#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-line notice in a rounded box in the middle of its parent: fades in, stays four seconds,
// fades out. Clicks pass through it.
class ToastMessage : public juce::Component, public juce::MultiTimer
{
public:
    enum Timers { fadeInTimer = 0, holdTimer = 1, fadeOutTimer = 2 };

    ToastMessage();
    ~ToastMessage() override;

    void showToast (const juce::String& text, juce::Component& parent);

    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    bool shown = false;
    float alpha = 0.0f;
    juce::String text;
    juce::Rectangle<int> box;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastMessage)
};
