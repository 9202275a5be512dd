#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
// The look of one image button: the off or on frame of its strip, stretched into the button, plus
// two behaviours a panel may ask for: momentary (off again a moment after release) and blinking
// (after a release the on picture alternates with the off picture). A component only to own its
// timers and to listen to the button's mouse; it is never shown.
class ButtonLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    enum Timers { releaseTimer = 3, blinkTimer = 4 };

    ButtonLAF (int type, bool blinkOnRelease, bool momentary);
    ~ButtonLAF() override;

    void loadButtonImages (int type);
    // Copy button only: frames 2 and 3 (copy to A) instead of 0 and 1 (copy to B).
    void setAlternateFrames (bool alternate);
    void setGeometry (float controlWidth, float controlHeight, float imageWidth, float imageHeight,
                      float centreX, float centreY);

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button*) override {}

    // Where the picture is drawn, in the button's coordinates.
    juce::Rectangle<float> targetArea() const;

    int type = 0;
    bool blinkOnRelease = false;
    bool momentary = false;
    bool blinkPhase = true;
    juce::Component::SafePointer<juce::ToggleButton> button;
    int frameCount = 2;
    juce::Array<juce::Image> frames;
    juce::Image offImage, onImage;
    float controlWidth = 90.0f, controlHeight = 90.0f;
    float imageWidth = 0.0f, imageHeight = 0.0f, centreX = 0.0f, centreY = 0.0f;
    bool needsAttach = true;
    int releaseDelay = 300;

private:
    void repaintButton();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
};
} // namespace LAFs

// A toggle that only answers clicks inside a rectangle given in proportions of its size.
class MToggleButton : public juce::ToggleButton
{
public:
    MToggleButton() = default;
    // The name is also the component name, so a name that is a parameter id maps to it.
    explicit MToggleButton (const juce::String& name) : juce::ToggleButton (name) {}

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override { juce::ToggleButton::paint (g); }

    void setHitRectangle (float x, float y, float w, float h) { hitX = x, hitY = y, hitWidth = w, hitHeight = h; }

    float hitX = 1.0f, hitY = 1.0f, hitWidth = 1.0f, hitHeight = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
