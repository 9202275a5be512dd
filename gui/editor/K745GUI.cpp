/*
 * Builds and runs the reverb module's panel in the same shape as the delay panel: bindings and
 * looks in the constructor, placement in resized, and two 100 ms timers. Knob and button
 * rectangles sit on a canvas shifted by 824, so they are placed with that offset, while the note
 * box, tap pad, ring and readout use panel coordinates. Lock sets pre-delay to one beat of the
 * host tempo in milliseconds. Three plate targets set plate size, and the high- and low-pass
 * faders are kept at least 100 apart.
 */
#include "K745GUI.h"

namespace Layout = DesignLayout::Reverb;

namespace
{
// Passed to every placeKnob, placeButton and placeStrip below to bring knob-canvas x back to panel
// x.
constexpr float offset = Layout::knobCanvasOffset;
// The smallest gap allowed between the low-pass and high-pass fader values.
constexpr double filterSpacing = 100.0;
} // namespace

K745GUI::K745GUI (PluginProcessor& p) : ModulePanel (p)
{
    bindButton (powerAttachment, ParamIds::revPower, powerToggle);
    bindSlider (preDelayAttachment, ParamIds::preDelay, preDelayKnob);
    bindButton (lockAttachment, ParamIds::revLockToDaw, lockToggle);
    bindSlider (rhythmAttachment, ParamIds::revRhythm, rhythmSelector);
    bindSlider (dampingAttachment, ParamIds::damping, dampingKnob);
    bindSlider (decayAttachment, ParamIds::decay, decayKnob);
    bindSlider (diffusionOneAttachment, ParamIds::diffOne, diffusionOneKnob);
    bindSlider (plateSizeAttachment, ParamIds::plateSize, plateSizeKnob);
    bindSlider (satAttachment, ParamIds::revSat, satKnob);
    bindSlider (diffusionTwoAttachment, ParamIds::diffTwo, diffusionTwoKnob);
    bindSlider (hpfAttachment, ParamIds::revHpf, hpfFader);
    bindSlider (bandwidthAttachment, ParamIds::revBandwidth, bandwidthKnob);
    bindSlider (lpfAttachment, ParamIds::revLpf, lpfFader);
    bindSlider (inputAttachment, ParamIds::revInput, inputFader);
    bindSlider (mixAttachment, ParamIds::revMix, mixKnob);
    bindSlider (outputAttachment, ParamIds::revOutput, outputFader);

    addMouseListener (this, true);

    startTimer (pollTimer, 100);
    timerCallback (pollTimer);
    startTimer (watchTimer, 100);
    // The first watch tick runs now, so the mask matches the power state from the start.
    timerCallback (watchTimer);

    setCentralHit (powerToggle);
    attachButtonLAF (powerToggle, powerLook);
    setCircleHit (preDelayKnob);
    attachSliderLAF (preDelayKnob, preDelayLook);
    setCentralHit (lockToggle);
    attachButtonLAF (lockToggle, lockLook, true);
    wireNoteBox (noteBox, noteLook, noteAttachment, ParamIds::revSubDiv);
    setSelectorHit (rhythmSelector);
    attachSliderLAF (rhythmSelector, rhythmLook);
    setCircleHit (dampingKnob);
    attachSliderLAF (dampingKnob, dampingLook);
    tapPad.setHitRectangle (0.15f, 0.15f, 0.7f, 0.7f);
    addAndMakeVisible (tapPad);
    setCircleHit (decayKnob, 1.0f, 0.9f, 1.0f);
    attachSliderLAF (decayKnob, decayLook);
    setCircleHit (diffusionOneKnob);
    attachSliderLAF (diffusionOneKnob, diffusionOneLook);
    setCircleHit (plateSizeKnob, 1.0f, 0.8f, 0.78f);
    plateSizeKnob.setTextBoxIsEditable (false);
    attachSliderLAF (plateSizeKnob, plateSizeLook);
    createPlateButtons();
    setCircleHit (satKnob, 1.0f, 0.8f, 1.0f);
    attachSliderLAF (satKnob, satLook);
    addAndMakeVisible (satRing);
    setCircleHit (diffusionTwoKnob, 1.0f, 0.8f, 1.0f);
    attachSliderLAF (diffusionTwoKnob, diffusionTwoLook);
    wireStripFiltersAndInput (strip());
    wireStripMix (strip());
    wireStripOutput (strip());
    addAndMakeVisible (powerMask);
    // Called once by hand so the note captions match the stored rhythm.
    sliderValueChanged (&rhythmSelector);
    addAndMakeVisible (preDelayLabel);
}

// Every look is declared before its control, so the controls let go of their looks first.
K745GUI::~K745GUI() = default;

//==================================================================================================
void K745GUI::createPlateButtons()
{
    // Creates one hotspot button per plateValues entry, named from its value and owned by
    // plateButtons.
    for (size_t i = 0; i < plateValues.size(); ++i)
    {
        auto* button = plateButtons.add (new juce::ToggleButton ("k745plate" + juce::String (plateValues[i], 0) + "btn"));
        button->setAlpha (0.5f);
        button->addListener (this);
        button->setLookAndFeel (&hotspotLook);
        addAndMakeVisible (button);
    }
}

void K745GUI::placePlateButtons()
{
    const auto k = plateSizeKnob.getBounds().toFloat();
    const float w = (float) getWidth(), h = (float) getHeight();
    // The buttons sit above the knob: y is the knob's top minus plateGy times its height. For
    // example, 0.18 of a 190 px knob lifts the middle button about 34 px.
    for (int i = 0; i < plateButtons.size(); ++i)
        plateButtons[i]->setBounds ((int) (k.getX() + k.getWidth() * Layout::plateFx[i]),
                                    (int) (k.getY() - k.getHeight() * Layout::plateGy[i]),
                                    (int) (w * Layout::plateButtonSize / designWidth),
                                    (int) (h * Layout::plateButtonSize / designHeight));
}

void K745GUI::resized()
{
    const auto mask = DesignLayout::maskFractions;
    const float w = (float) getWidth(), h = (float) getHeight();
    powerMask.setBounds ((int) (w * mask.x), (int) (h * mask.y), (int) (w * mask.w), (int) (h * mask.h));

    placeButton (Layout::power, powerToggle, powerLook, offset);
    placeKnob (Layout::preDelay, preDelayKnob, preDelayLook, offset);
    placeButton (Layout::lock, lockToggle, lockLook, offset);
    noteBox.setBounds (scaled (Layout::noteBox));
    placeKnob (Layout::rhythm, rhythmSelector, rhythmLook, offset);
    placeKnob (Layout::damping, dampingKnob, dampingLook, offset);
    tapPad.setBounds (scaled (Layout::tapPad));
    placeKnob (Layout::decay, decayKnob, decayLook, offset);
    placeKnob (Layout::diffusionOne, diffusionOneKnob, diffusionOneLook, offset);
    placeKnob (Layout::plateSize, plateSizeKnob, plateSizeLook, offset);
    // Must come after the plate-size knob is placed, because the buttons are positioned from its
    // new bounds.
    placePlateButtons();
    placeKnob (Layout::sat, satKnob, satLook, offset);
    satRing.setBounds (scaled (Layout::satRing));
    placeKnob (Layout::diffusionTwo, diffusionTwoKnob, diffusionTwoLook, offset);
    placeStrip (strip(), Layout::strip, offset);
    preDelayLabel.setBounds (scaled (Layout::preDelayLabel));
}

//==================================================================================================
double K745GUI::lockedPreDelay() const
{
    // One beat in milliseconds, so 120 bpm gives 500.
    return 60000.0 / processor.hostBpm.load (std::memory_order_relaxed);
}

void K745GUI::buttonClicked (juce::Button* button)
{
    if (button == &lockToggle)
    {
        if (lockToggle.getToggleState())
        {
            preDelayKnob.setEnabled (false);
            // Follows the host tempo through lockedPreDelay, and listeners hear of it
            // asynchronously.
            preDelayKnob.setValue (lockedPreDelay(), juce::sendNotificationAsync);
        }
        else
        {
            preDelayKnob.setEnabled (true);
        }
        return;
    }

    // A found index maps straight into plateValues, and non-ToggleButtons give -1.
    if (const int index = plateButtons.indexOf (dynamic_cast<juce::ToggleButton*> (button)); index >= 0)
        plateSizeKnob.setValue (plateValues[(size_t) index], juce::sendNotificationAsync);
}

// Worked cases: with hpf at 500, dragging lpf to 550 sets hpf to 450; with lpf at 650, dragging
// hpf to 600 sets lpf to 700. If the pushed fader's change comes back here, the gap already holds,
// so nothing moves again. The rhythm branch is reached only for the rhythm selector.
void K745GUI::sliderValueChanged (juce::Slider* slider)
{
    // The filters keep at least 100 Hz apart: the moved one pushes the other.
    if (slider == &lpfFader && lpfFader.getValue() < hpfFader.getValue() + filterSpacing)
        hpfFader.setValue (lpfFader.getValue() - filterSpacing, juce::sendNotificationAsync);
    else if (slider == &hpfFader && lpfFader.getValue() < hpfFader.getValue() + filterSpacing)
        lpfFader.setValue (hpfFader.getValue() + filterSpacing, juce::sendNotificationAsync);
    else if (slider == &rhythmSelector)
        writeNoteCaptions (noteBox, rhythmSelector.getValue(), Param::revSubDiv);
}

void K745GUI::comboBoxChanged (juce::ComboBox* box)
{
    // The readout appears only once the list has been opened, so preset or host changes stay
    // quiet.
    if (box == &noteBox && noteLook.popupShown)
        showReadout (preDelayLabel);
}

void K745GUI::mouseMove (const juce::MouseEvent& e)
{
    recordHover (e, false);
}

void K745GUI::mouseDown (const juce::MouseEvent& e)
{
    recordHover (e, false);
    // A press over the rhythm selector brings up the pre-delay readout.
    if (rhythmSelector.isMouseOver())
        showReadout (preDelayLabel);
}

void K745GUI::mouseUp (const juce::MouseEvent& e)
{
    recordHover (e, false);
}

void K745GUI::timerCallback (int id)
{
    if (id == pollTimer)
    {
        // Any difference from one host beat in milliseconds reapplies the lock; for example, a
        // knob at 500 with the host at 100 bpm goes to 600.
        if (lockToggle.getToggleState() && preDelayKnob.getValue() != lockedPreDelay())
            buttonClicked (&lockToggle);

        if (juce::ModifierKeys::currentModifiers.isShiftDown() && (hoverIn (noteBox) || rhythmSelector.isMouseOver()))
            showReadout (preDelayLabel);
    }
    else if (id == watchTimer)
    {
        // This panel's watch tick only refreshes the mask and does not track input channels.
        updateMask (powerMask, powerToggle);
    }
}

juce::String K745GUI::preDelayLabelText() const
{
    // The effective pre-delay to one decimal, for example "487.5 ms".
    return juce::String (processor.effectivePreDelay.load (std::memory_order_relaxed), 1) + " ms";
}
