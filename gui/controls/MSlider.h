#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The slider of every knob, fader and selector: the framework's slider with hit shapes that follow
// the drawn control, so clicks beside a round knob or a curved fader reach what lies behind.
class MSlider : public juce::Slider
{
public:
    enum HitMode { everywhere = 0, rectangle = 1, circle = 2, curve = 4 };

    explicit MSlider (const juce::String& name = {});

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override { juce::Slider::paint (g); }
    // Its look sizes the value box from the panel, so a new panel means a new box.
    void parentHierarchyChanged() override;

    // Circle (mode 2): centre as fractions of half the width and height, radius as a fraction of
    // half the smaller side.
    float hitCentreX = 1.0f, hitCentreY = 1.0f, hitRadius = 1.0f;
    // Curve (mode 4): 0 bulges right, anything else left; band thickness as a fraction of the width.
    float curveMirrored = 0.0f, curveStroke = 0.55f;
    int hitMode = everywhere;
    std::array<float, 4> hitRect { 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, 4> textBoxRect {};
    std::array<float, 4> textBoxFactors { 0.1f, 0.8f, 0.8f, 0.2f };
    juce::Path curvePath;

private:
    juce::Component* sizedForParent = nullptr;
    bool inTextBoxStrip (float x, float y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};
