#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace LAFs
{
// The look of one knob, fader or stepped selector, drawn from a film strip (or from part images
// for the split-image selectors), plus its behaviour: stepping and toggling by clicks, fine drags,
// the fading value label and text entry. It is a component only to own listeners and timers; it is
// never shown. It hooks itself to its slider at the first paint after each setGeometry.
class SliderLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Label::Listener,
                  public juce::KeyListener,
                  public juce::Slider::Listener
{
public:
    enum Mode { continuous = 0, splitImage = 1, stepped = 2 };
    enum Timers { fadeInTimer = 0, fadeOutTimer = 1, leaveCheckTimer = 2 };

    SliderLAF (int style, int mode);
    ~SliderLAF() override;

    // The control's size as laid out, and the image's size and centre (0 takes them from the
    // control). Re-arms the hook to the slider for the next paint.
    void setGeometry (float controlWidth, float controlHeight, float imageWidth, float imageHeight,
                      float imageCentreX, float imageCentreY);

    // Mouse events of the slider and its value label.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // Look.
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void timerCallback (int timerID) override;

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void sliderValueChanged (juce::Slider*) override {}

    // Which frame a continuous control shows at a proportional position.
    int frameForPosition (float sliderPos) const noexcept;

    int mode = continuous;
    int style = 0;
    int stepCount = 3;
    int frameCount = 100;
    juce::Array<juce::Image> frames;
    juce::Rectangle<float> drawArea;
    float controlWidth = 90.0f, controlHeight = 90.0f;
    float imageWidth = 0.0f, imageHeight = 0.0f, imageCentreX = 0.0f, imageCentreY = 0.0f;
    bool needsAttach = true;
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::Component::SafePointer<juce::Slider> attachedSlider;
    juce::Font labelFont { 17.0f };
    int inlineValueText = 0;
    std::array<juce::Image, 2> partA, partB, partC;
    int partOnA = -1, partOnB = -1, partOnC = -1;

private:
    void loadImages();
    void attachTo (juce::Slider& slider);
    void computeDrawArea();
    void drawSplitImages (juce::Graphics&, int value);
    void stepSelector (juce::Slider& slider);
    void toggleParts (juce::Slider& slider, int x, int y);
    void initialisePartToggles (double value);
    bool labelMayBeEdited() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
};
} // namespace LAFs
