/*
 * Declares the main panel and the order in which its members are built. The processor pointer
 * precedes the module panels so they can be built from it. Each look precedes the control it
 * draws, and the attachments come last. Public hooks for the modifier keys and pointer position
 * let tests drive the Ctrl+Alt rule. The timer ids, the design size and the painted indicator
 * frames are shared between the constructor, the timers and paint.
 */
#pragma once

#include "gui/controls/ExtraComponent.h"
#include "gui/controls/IOMeter.h"
#include "gui/controls/ToastMessage.h"
#include "gui/editor/K742GUI.h"
#include "gui/editor/K745GUI.h"
#include "presets/PresetManagerGui.h"

// The main panel: both module panels in module order, the preset bar, the global switches, A/B
// slots, mixing law, noise, main output, the ducker, wet saturation, output and mix with their
// rings, the level readouts and the size button. Its background is drawn by the editor.
class PluginGUI : public juce::AudioProcessorEditor,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    // Ids for this panel's own MultiTimer; the constructor runs notify every 500 ms and watch
    // every 100 ms.
    enum Timers { notifyTimer = 0, watchTimer = 7 };
    // Twice the editor's default size; DesignLayout rectangles are given in these units.
    static constexpr float designWidth = 2002.0f, designHeight = 1218.0f;

    explicit PluginGUI (PluginProcessor& processor);
    ~PluginGUI() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    // Writes the current width and height into the processor's extra values and flags the host
    // notification.
    void storeEditorSize();
    // Maps a design rectangle to pixels at the panel's current size.
    juce::Rectangle<int> scaled (DesignLayout::Rect r) const;

    // The fifteen controls that Ctrl+Alt switches to their neutral values.
    std::array<MSlider*, 15> switchableControls();
    // The modifier keys the Ctrl+Alt rule reads; tests replace them.
    std::function<juce::ModifierKeys()> currentModifiers = [] { return juce::ModifierKeys::currentModifiers; };
    // Counts the pointer as over a control when it is over one of the control's children too.
    std::function<bool (juce::Component&)> pointerIsOver = [] (juce::Component& c) { return c.isMouseOver (true); };

    // Input-source indicators: (reverb indicator, delay indicator) frames 0 (dry) or 1 (fed by the
    // other module).
    std::pair<int, int> indicatorFrames() const;
    // (-1, -1) is never a real frame pair, so the first watch tick always repaints the indicators.
    std::pair<int, int> paintedIndicatorFrames { -1, -1 };

    // Chosen by module order in buttonClicked.
    juce::Image backgroundImage;
    juce::Image revIndicatorStrip, dlyIndicatorStrip;
    juce::Array<juce::Image> revIndicatorFrames, dlyIndicatorFrames;
    juce::Rectangle<float> revIndicatorBounds, dlyIndicatorBounds;
    // Not owned; the processor must outlive the panel.
    PluginProcessor* processor;
    K742GUI delayPanel;
    K745GUI reverbPanel;

    LAFs::ButtonLAF bypassLook { 3, false, false };
    // The button's name is its parameter id, which the parameter-enable checks look up by
    // component name.
    juce::ToggleButton bypassButton { ParamIds::bypass };
    LAFs::ButtonLAF polarityLook { 4, false, false };
    juce::ToggleButton polarityButton { ParamIds::polarity };
    LAFs::ButtonLAF oversamplingLook { 5, false, false };
    juce::ToggleButton oversamplingButton { ParamIds::oversampling };
    LAFs::ButtonLAF moduleOrderLook { 18, false, false };
    juce::ToggleButton moduleOrderButton;
    LAFs::SliderLAF mixTypeLook { 20, 2 };
    MSlider mixTypeSelector;
    LAFs::ButtonLAF routingLook { 23, false, false };
    juce::ToggleButton routingButton;
    PresetManagerGui presetBar;
    LAFs::ButtonLAF stateSwitchLook { 7, false, false };
    juce::ToggleButton stateSwitch;
    LAFs::ButtonLAF stateCopyLook { 8, false, true };
    juce::ToggleButton stateCopy;
    LAFs::ButtonLAF noiseSwitchLook { 26, false, false };
    juce::ToggleButton noiseSwitch;
    LAFs::SliderLAF noiseLook { 2, 0 };
    MSlider noiseKnob;
    LAFs::SliderLAF mainOutLook { 19, 0 };
    MSlider mainOutKnob;
    TimeSignLAF duckPositionLook;
    juce::ComboBox duckPositionBox;
    LAFs::SliderLAF duckThresholdLook { 6, 0 };
    MSlider duckThresholdKnob;
    // The ring draws a 0 ... 1 fraction taken from duckRingValue().
    ExtraComponent duckRing { ExtraComponent::turquoiseRing, [this] { return duckRingValue(); } };
    LAFs::SliderLAF duckReleaseLook { 12, 0 };
    MSlider duckReleaseFader;
    LAFs::SliderLAF duckRatioLook { 11, 0 };
    MSlider duckRatioFader;
    LAFs::SliderLAF duckModeLook { 14, 1 };
    MSlider duckModeSelector;
    ExtraComponent starField { ExtraComponent::starField, nullptr };
    LAFs::ButtonLAF resetLook { 24, false, true };
    MToggleButton resetButton { ParamIds::reset };
    LAFs::SliderLAF wetOutLook { 6, 0 };
    MSlider wetOutKnob { ParamIds::wetOut };
    // Maps the output knob's value to the ring as (v + 12) / 24: 0 gives 0.5 and +12 gives 1.
    ExtraComponent wetOutRing { ExtraComponent::whiteRing, [this] { return (float) (wetOutKnob.getValue() + 12.0) / 24.0f; } };
    LAFs::SliderLAF wetSatLook { 6, 0 };
    MSlider wetSatKnob { ParamIds::wetSat };
    // Maps the saturation value to the ring as v / 10: 5 gives 0.5.
    ExtraComponent wetSatRing { ExtraComponent::redRing, [this] { return (float) wetSatKnob.getValue() / 10.0f; } };
    LAFs::SliderLAF wetMixLook { 6, 0 };
    MSlider wetMixKnob { ParamIds::mix };
    // Fast and peak levels for channels 0 and 1, read from the processor on demand.
    IOMeter levelMeter { [this] { return processor->getFastMeterLevel (0); }, [this] { return processor->getPeakMeterLevel (0); },
                         [this] { return processor->getFastMeterLevel (1); }, [this] { return processor->getPeakMeterLevel (1); } };
    LAFs::ButtonLAF meterModeLook { 17, false, false };
    juce::ToggleButton meterModeToggle;
    LAFs::ButtonLAF sizeStoreLook { 16, false, true };
    juce::ToggleButton sizeStoreButton;
    LAFs::SliderLAF duckKneeLook { 12, 0 };
    MSlider duckKneeKnob;
    LAFs::SliderLAF duckAttackLook { 6, 0 };
    MSlider duckAttackKnob;
    // A hidden toggle bound to the info-dump parameter and not laid out; only the notify timer
    // clicks it, so that the host records a parameter change.
    juce::ToggleButton infoDumpToggle;
    // Shown by mouseDown when a dimmed stereo-only control is clicked.
    ToastMessage monoNotice;

    // Attachments last, so that they let go of their widgets first.
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    // Made in the constructor after the box has its items.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> duckPositionAttachment;

private:
    float duckRingValue() const;
    void bind (juce::Button& button, const juce::String& id);
    void bind (juce::Slider& slider, const juce::String& id);
    // When initialClick is true, buttonClicked runs once right after attaching.
    void attachButtonLAF (juce::Button& button, LAFs::ButtonLAF& look, bool initialClick = false);
    void attachSliderLAF (MSlider& slider, LAFs::SliderLAF& look);
    void placeComponent (DesignLayout::Rect r, juce::Component& c);
    void placeButton (DesignLayout::Rect r, juce::Button& button, LAFs::ButtonLAF& look);
    void placeKnob (DesignLayout::Rect r, MSlider& slider, LAFs::SliderLAF& look);
    bool isStereo() const;
    // reattach is the look to flag for reattachment; pass null to repaint only the control.
    void dimForMono (juce::Component& control, bool stereo, LAFs::SliderLAF* reattach);
    void suspendControlOnModifiers (MSlider& control);
    void restoreControlOnModifiers (MSlider& control);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
