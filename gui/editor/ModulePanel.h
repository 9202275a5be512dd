#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/PluginProcessor.h"
#include "gui/controls/ButtonLAF.h"
#include "gui/controls/ComboBoxLAFs.h"
#include "gui/controls/LabelComponent.h"
#include "gui/controls/MSlider.h"
#include "gui/controls/SliderLAF.h"
#include "gui/editor/DesignLayout.h"

// What the delay and the reverb panels share: the design canvas of 820 x 1218 and its scaling,
// wiring and placing of image controls, binding to parameters, the note-value captions and the
// reselect action of the note box, the pointer record that drives the readout, and the power mask.
class ModulePanel : public juce::AudioProcessorEditor,
                    public juce::Button::Listener,
                    public juce::Slider::Listener,
                    public juce::MultiTimer,
                    public juce::ComboBox::Listener
{
public:
    enum Timers { pollTimer = 0, watchTimer = 7 };

    static constexpr float designWidth = 820.0f, designHeight = 1218.0f;

    explicit ModulePanel (PluginProcessor& processor);
    ~ModulePanel() override;

    void paintOverChildren (juce::Graphics&) override {}

    // A design rectangle scaled to the panel's current size; `xOffset` is subtracted from x first
    // (the reverb panel gives its knobs on a shifted canvas).
    juce::Rectangle<int> scaled (DesignLayout::Rect r, float xOffset = 0.0f) const;

    // The last pointer position the panel recorded, in its parent's coordinates.
    int hoverX = 0, hoverY = 0;

protected:
    // Hit shapes of the panels' controls.
    static void setCircleHit (MSlider&, float centreX = 1.0f, float centreY = 0.816f, float radius = 1.0f);
    static void setCurveHit (MSlider&, bool bulgesLeft);
    static void setSelectorHit (MSlider&);
    static void setCentralHit (MToggleButton&);

    void attachSliderLAF (MSlider& slider, LAFs::SliderLAF& look);
    void attachButtonLAF (juce::Button& button, LAFs::ButtonLAF& look, bool initialClick = false);
    void placeKnob (DesignLayout::Rect r, MSlider& slider, LAFs::SliderLAF& look, float xOffset = 0.0f);
    void placeButton (DesignLayout::Rect r, juce::Button& button, LAFs::ButtonLAF& look, float xOffset = 0.0f);

    // The strip along the bottom of both panels: the band filters with the bandwidth knob between
    // them, and the input, mix and output trims.
    struct BottomStrip
    {
        MSlider &hpf, &bandwidth, &lpf, &input, &mix, &output;
        LAFs::SliderLAF &hpfLook, &bandwidthLook, &lpfLook, &inputLook, &mixLook, &outputLook;
    };
    // Hit shapes and looks of the filters, the bandwidth knob and the input fader, in that order;
    // the panels then wire the mix knob and the output fader in their own orders (their z-order).
    void wireStripFiltersAndInput (const BottomStrip&);
    void wireStripMix (const BottomStrip&);
    void wireStripOutput (const BottomStrip&);
    void placeStrip (const BottomStrip&, const DesignLayout::StripRects&, float xOffset = 0.0f);

    // Binds a slider to its parameter with the processor's undo manager; nothing when the
    // parameter does not exist.
    void bindSlider (std::unique_ptr<juce::SliderParameterAttachment>& attachment, const juce::String& id, juce::Slider& slider);

    // Note box: look, the seven note values, listener, reselect action, then the attachment.
    void wireNoteBox (juce::ComboBox& box, TimeSignLAF& look,
                      std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment,
                      const juce::String& id);
    // Captions with the rhythm's suffix, and the box re-selects the note value of the mirror.
    void writeNoteCaptions (juce::ComboBox& box, double rhythm, Param noteValue);
    // The box's onChange: the selected item runs comboBoxChanged when chosen again.
    void armReselectAction (juce::ComboBox& box);

    // Records the pointer relative to the main panel; `onRightWhenOrderIs` says in which module
    // order this panel stands on the right (its width is then subtracted).
    void recordHover (const juce::MouseEvent& e, bool onRightWhenOrderIs);
    bool hoverIn (const juce::Component& c) const;

    // Power mask: alpha 0 while the module is on, 0.5 while it is off.
    void updateMask (juce::Component& mask, const juce::Button& power);

    // Fades a readout in the way the panels ask for it.
    static void showReadout (LabelComponent& readout) { readout.fadeIn (25); }

    // Binds a switch to its parameter; nothing when the parameter does not exist.
    void bindButton (std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment,
                     const juce::String& id, juce::Button& button);

    PluginProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};
