/*
 * Implements the shared panel base. Design rectangles are scaled to the panel's current size,
 * controls get hit shapes and looks through PanelWiring, and the bind helpers create attachments
 * only for ids the processor's tree knows. The note box is filled, listened to and armed for
 * reselection before its attachment is made, and each selection change re-arms it. Pointer presses
 * are stored in hoverX and hoverY for hoverIn tests, and updateMask dims the panel while the
 * module's power is off.
 */
#include "ModulePanel.h"

#include "gui/editor/PanelWiring.h"

ModulePanel::ModulePanel (PluginProcessor& p) : juce::AudioProcessorEditor (p), processor (p) {}

ModulePanel::~ModulePanel()
{
    // Both timers are stopped here so neither fires into a panel being torn down.
    stopTimer (pollTimer);
    stopTimer (watchTimer);
}

juce::Rectangle<int> ModulePanel::scaled (DesignLayout::Rect r, float xOffset) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Design coordinates map linearly onto the panel and truncate to int: on a panel 410 wide, a
    // design x of 420 with an xOffset of 10 gives 410 * 410 / 820 = 205.
    return { (int) ((r.x - xOffset) * w / designWidth), (int) (r.y * h / designHeight),
             (int) (r.w * w / designWidth), (int) (r.h * h / designHeight) };
}

void ModulePanel::setCircleHit (MSlider& s, float centreX, float centreY, float radius)
{
    s.hitMode = MSlider::circle;
    s.hitCentreX = centreX;
    s.hitCentreY = centreY;
    s.hitRadius = radius;
}

void ModulePanel::setCurveHit (MSlider& s, bool bulgesLeft)
{
    s.hitMode = MSlider::curve;
    s.curveMirrored = bulgesLeft ? 1.0f : 0.0f;
    s.curveStroke = 0.55f;
}

void ModulePanel::setSelectorHit (MSlider& s)
{
    s.hitMode = MSlider::rectangle;
    s.hitRect = { 0.1f, 0.15f, 0.8f, 0.7f };
}

void ModulePanel::setCentralHit (MToggleButton& b)
{
    b.setHitRectangle (0.15f, 0.15f, 0.7f, 0.7f);
}

void ModulePanel::attachSliderLAF (MSlider& slider, LAFs::SliderLAF& look)
{
    PanelWiring::attachSlider (*this, *this, slider, look);
}

void ModulePanel::attachButtonLAF (juce::Button& button, LAFs::ButtonLAF& look, bool initialClick)
{
    PanelWiring::attachButton (*this, *this, button, look);
    // An initial click runs this panel's own handler once, so whatever it derives from the
    // button's current state is set up at wiring time.
    if (initialClick)
        buttonClicked (&button);
}

void ModulePanel::placeKnob (DesignLayout::Rect r, MSlider& slider, LAFs::SliderLAF& look, float xOffset)
{
    slider.setBounds (scaled (r, xOffset));
    // The look's geometry and the drag extent both read the slider's size, so they must follow
    // setBounds.
    look.setGeometry ((float) slider.getWidth(), (float) slider.getHeight(), 0, 0, 0, 0);

    PanelWiring::setDragExtent (slider, look.style);
}

void ModulePanel::placeButton (DesignLayout::Rect r, juce::Button& button, LAFs::ButtonLAF& look, float xOffset)
{
    button.setBounds (scaled (r, xOffset));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0, 0, 0, 0);
}

void ModulePanel::wireStripFiltersAndInput (const BottomStrip& s)
{
    setCurveHit (s.hpf, true);
    attachSliderLAF (s.hpf, s.hpfLook);
    setCircleHit (s.bandwidth);
    attachSliderLAF (s.bandwidth, s.bandwidthLook);
    setCurveHit (s.lpf, false);
    attachSliderLAF (s.lpf, s.lpfLook);
    setCurveHit (s.input, true);
    attachSliderLAF (s.input, s.inputLook);
}

void ModulePanel::wireStripMix (const BottomStrip& s)
{
    setCircleHit (s.mix);
    attachSliderLAF (s.mix, s.mixLook);
}

void ModulePanel::wireStripOutput (const BottomStrip& s)
{
    setCurveHit (s.output, false);
    attachSliderLAF (s.output, s.outputLook);
}

void ModulePanel::placeStrip (const BottomStrip& s, const DesignLayout::StripRects& r, float xOffset)
{
    placeKnob (r.hpf, s.hpf, s.hpfLook, xOffset);
    placeKnob (r.bandwidth, s.bandwidth, s.bandwidthLook, xOffset);
    placeKnob (r.lpf, s.lpf, s.lpfLook, xOffset);
    placeKnob (r.input, s.input, s.inputLook, xOffset);
    placeKnob (r.mix, s.mix, s.mixLook, xOffset);
    placeKnob (r.output, s.output, s.outputLook, xOffset);
}

void ModulePanel::bindSlider (std::unique_ptr<juce::SliderParameterAttachment>& attachment, const juce::String& id, juce::Slider& slider)
{
    // Passing the undo manager makes slider gestures undoable; an unknown id leaves the attachment
    // empty and the slider unbound.
    if (auto* parameter = processor.parameterTree.getParameter (id))
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, &processor.undoManager);
}

void ModulePanel::bindButton (std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment,
                              const juce::String& id, juce::Button& button)
{
    if (processor.parameterTree.getParameter (id) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameterTree, id, button);
}

void ModulePanel::wireNoteBox (juce::ComboBox& box, TimeSignLAF& look,
                               std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment,
                               const juce::String& id)
{
    look.markEnabled = true;
    look.markedIndex = 2;
    box.setLookAndFeel (&look);
    const auto& names = noteDivisionNames();
    // Item ids start at 1 because a combo box treats id 0 as no selection.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
    addAndMakeVisible (box);
    box.addListener (this);
    box.onChange = [this, &box] { armReselectAction (box); };
    // The attachment comes after the items, so it can find and select the item matching the
    // parameter's current value.
    if (processor.parameterTree.getParameter (id) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.parameterTree, id, box);
}

void ModulePanel::writeNoteCaptions (juce::ComboBox& box, double rhythm, Param noteValue)
{
    // Rhythm 1 appends " D", rhythm 2 appends " T", any other value nothing; changeItemText keeps
    // the ids, so the selection and the attachment stay valid.
    const juce::String suffix = rhythm == 1.0 ? " D" : (rhythm == 2.0 ? " T" : "");
    const auto& names = noteDivisionNames();
    for (int id = 1; id <= names.size(); ++id)
        box.changeItemText (id, names[id - 1] + suffix);
    // The mirror's value is truncated to an item index, and the asynchronous notification reaches
    // listeners after all captions are written.
    box.setSelectedItemIndex ((int) processor.getMirror (noteValue), juce::sendNotificationAsync);
}

void ModulePanel::armReselectAction (juce::ComboBox& box)
{
    // The safe pointer makes the action do nothing if the box was deleted before its item is
    // chosen again.
    PanelWiring::armReselect (box, [this, safeBox = juce::Component::SafePointer<juce::ComboBox> (&box)]
    {
        if (auto* b = safeBox.getComponent())
            comboBoxChanged (b);
    });
}

void ModulePanel::recordHover (const juce::MouseEvent& e, bool onRightWhenOrderIs)
{
    const auto relative = getParentComponent() != nullptr ? e.getEventRelativeTo (getParentComponent()) : e.getEventRelativeTo (this);
    const auto down = relative.getMouseDownPosition();
    const bool orderOn = processor.getMirror (Param::moduleOrder) != 0.0f;
    // The press position is kept, not the current one. Example: with the panel 400 wide and
    // standing on the right, a press at x 550 in the parent records hoverX 150.
    hoverX = juce::roundToInt (down.x) - (orderOn == onRightWhenOrderIs ? getWidth() : 0);
    hoverY = juce::roundToInt (down.y);
}

bool ModulePanel::hoverIn (const juce::Component& c) const
{
    const auto b = c.getBounds();
    // Half-open test: a point on the left or top edge counts as inside, one on the right or bottom
    // edge does not.
    return b.getX() <= hoverX && hoverX < b.getRight() && b.getY() <= hoverY && hoverY < b.getBottom();
}

void ModulePanel::updateMask (juce::Component& mask, const juce::Button& power)
{
    // Components keep their alpha in eight bits: compare to the nearest step, so the panel
    // repaints only when the power changes.
    const float alpha = power.getToggleState() ? 0.0f : 0.5f;
    if (std::abs (mask.getAlpha() - alpha) > 0.5f / 255.0f)
    {
        mask.setAlpha (alpha);
        repaint();
    }
}
