#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A black shape with rounded bottom corners that a module panel lays over itself; the panel's
// alpha on it dims the panel while the module is off. Clicks pass through it.
class ComponentMask : public juce::Component
{
public:
    ComponentMask();

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMask)
};
