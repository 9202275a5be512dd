#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible link between two knobs: while the source knob is dragged with Shift held (and Ctrl
// not), the partner moves by the opposite amount. Panels make one link per direction.
class CrossMovement : public juce::Component, public juce::MultiTimer, public juce::Slider::Listener
{
public:
    enum Timers { followTimer = 4 };

    CrossMovement (juce::Slider& source, juce::Slider& partner);
    ~CrossMovement() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    juce::Component::SafePointer<juce::Slider> source, partner;
    bool active = false;
    // The component the drag began on. Links tell their knobs apart by identity, not by name.
    juce::Component::SafePointer<juce::Component> dragged;
    double lastSource = 0.0, lastPartner = 0.0;

private:
    bool sourceIsDragged() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossMovement)
};
