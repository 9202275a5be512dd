#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/toolkit/MSmoother.h"

#include <functional>

// A tap-tempo pad: the average interval between taps goes into a target knob, in milliseconds or
// in beats per minute. The pad glows while pressed. A pause of 1.5 average intervals (3.5 s after
// the first tap) ends a sequence.
class Tapping : public juce::Component, public juce::MultiTimer
{
public:
    enum Timers { sequenceTimer = 0, glowTimer = 1 };

    Tapping (juce::Slider* target, bool msMode);
    ~Tapping() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    // One tap at `nowMs` (what mouseDown does with the millisecond counter).
    void tap (double nowMs);

    void setHitRectangle (float x, float y, float w, float h) { hitX = x, hitY = y, hitWidth = w, hitHeight = h; }

    juce::Image litImage;
    double previousTap = 0.0;
    double intervalSum = 0.0;
    int intervalCount = 0;
    double averageInterval = 0.0;
    juce::Component::SafePointer<juce::Slider> target;
    float hitX = 1.0f, hitY = 1.0f, hitWidth = 1.0f, hitHeight = 1.0f;
    bool msMode = false;
    MSmoother glow;
    float glowTarget = 0.0f;

    // The clock of the taps; tests replace it.
    std::function<double()> clockMs = [] { return (double) juce::Time::getMillisecondCounter(); };

private:
    void endSequence();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tapping)
};
