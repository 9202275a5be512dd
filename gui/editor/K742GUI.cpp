/*
 * Builds and runs the delay module's panel. The constructor binds each control to its parameter,
 * wires looks and hit shapes, and starts two 100 ms timers, and resized places everything from the
 * Delay design rectangles. Listener callbacks turn lock, unit, regen-target and rhythm changes
 * into knob values, a stored extra value or note captions. The poll timer keeps a locked clock
 * knob on the host tempo and shows the clock readout while Shift is held over the note box or
 * rhythm selector. The watch timer refreshes the power mask and repaints when the input channel
 * count changes, which decides between one and two offset knobs.
 */
#include "K742GUI.h"

#include "gui/controls/EmbeddedImages.h"

namespace Layout = DesignLayout::Delay;

K742GUI::K742GUI (PluginProcessor& p) : ModulePanel (p)
{
    // Bindings first; the panel is not yet a listener of any widget, so none of its callbacks run.
    bindButton (powerAttachment, ParamIds::bbdPower, powerToggle);
    bindSlider (clockRateAttachment, ParamIds::clockRate, clockRateKnob);
    bindButton (lockAttachment, ParamIds::bbdLockToDaw, lockToggle);
    bindSlider (offsetLeftAttachment, ParamIds::offsetLeft, offsetLeftKnob);
    bindSlider (offsetRightAttachment, ParamIds::offsetRight, offsetRightKnob);
    bindSlider (rhythmAttachment, ParamIds::bbdRhythm, rhythmSelector);
    bindSlider (textureAttachment, ParamIds::texture, textureKnob);
    bindSlider (regenAttachment, ParamIds::regen, regenKnob);
    bindSlider (pingPongAttachment, ParamIds::pingPongType, pingPongSelector);
    bindSlider (modRateAttachment, ParamIds::modRate, modRateKnob);
    bindSlider (modDepthAttachment, ParamIds::modDepth, modDepthKnob);
    bindSlider (satAttachment, ParamIds::bbdSat, satKnob);
    bindSlider (hpfAttachment, ParamIds::bbdHpf, hpfFader);
    bindSlider (bandwidthAttachment, ParamIds::bbdBw, bandwidthKnob);
    bindSlider (lpfAttachment, ParamIds::bbdLpf, lpfFader);
    bindSlider (inputAttachment, ParamIds::bbdInput, inputFader);
    bindButton (phaseAttachment, ParamIds::bbdPhase, phaseToggle);
    bindSlider (mixAttachment, ParamIds::bbdMix, mixKnob);
    bindSlider (outputAttachment, ParamIds::bbdOutput, outputFader);

    // Listening to all nested children lets the panel see moves and presses over any of its
    // controls, which the hover tracking and readout use.
    addMouseListener (this, true);

    startTimer (pollTimer, 100);
    // Each timer is also run once right away, so the lock, mask and channel count are current
    // before the first 100 ms tick.
    timerCallback (pollTimer);
    startTimer (watchTimer, 100);
    timerCallback (watchTimer);

    setCentralHit (powerToggle);
    attachButtonLAF (powerToggle, powerLook);
    addAndMakeVisible (tempoLamp);
    setCircleHit (clockRateKnob);
    attachSliderLAF (clockRateKnob, clockRateLook);
    attachButtonLAF (clockUnitToggle, clockUnitLook);
    setCentralHit (lockToggle);
    attachButtonLAF (lockToggle, lockLook, true);
    for (auto* offset : { &offsetLeftKnob, &offsetRightKnob })
    {
        setCircleHit (*offset, 1.0f, 1.2f, 0.8f);
        offset->textBoxFactors = { 0.0f, 0.0f, 1.0f, 0.5f };
    }
    attachSliderLAF (offsetLeftKnob, offsetLeftLook);
    attachSliderLAF (offsetRightKnob, offsetRightLook);
    wireNoteBox (noteBox, noteLook, noteAttachment, ParamIds::bbdSubDiv);
    setSelectorHit (rhythmSelector);
    attachSliderLAF (rhythmSelector, rhythmLook);
    setCircleHit (textureKnob);
    attachSliderLAF (textureKnob, textureLook);
    tapPad.setHitRectangle (0.15f, 0.15f, 0.7f, 0.7f);
    addAndMakeVisible (tapPad);
    setCircleHit (regenKnob);
    attachSliderLAF (regenKnob, regenLook);
    createRegenButtons();
    setSelectorHit (pingPongSelector);
    attachSliderLAF (pingPongSelector, pingPongLook);
    setCircleHit (modRateKnob);
    attachSliderLAF (modRateKnob, modRateLook);
    setCircleHit (modDepthKnob);
    attachSliderLAF (modDepthKnob, modDepthLook);
    setCircleHit (satKnob);
    attachSliderLAF (satKnob, satLook);
    addAndMakeVisible (satRing);
    wireStripFiltersAndInput (strip());
    wireStripOutput (strip());
    setCentralHit (phaseToggle);
    attachButtonLAF (phaseToggle, phaseLook);
    wireStripMix (strip());
    addAndMakeVisible (powerMask);
    // Called once by hand so the note captions match the stored rhythm before any change arrives.
    sliderValueChanged (&rhythmSelector);
    addAndMakeVisible (clockLabel);

    // The clock unit is an extra value rather than a parameter, so it has no attachment and is
    // read here. Setting it without notification keeps buttonClicked from writing it straight
    // back.
    clockUnitToggle.setToggleState ((bool) processor.getExtraValue (Ids::clockRateUnit, Ids::extraType), juce::dontSendNotification);
}

// Every look is declared before its control, so the controls let go of their looks first.
K742GUI::~K742GUI() = default;

//==================================================================================================
void K742GUI::createRegenButtons()
{
    // Creates one button per regenValues entry, owned by regenButtons. Each name embeds its value
    // with no decimals, for example "k742regen3btn".
    for (size_t i = 0; i < regenValues.size(); ++i)
    {
        auto* button = regenButtons.add (new juce::ToggleButton ("k742regen" + juce::String (regenValues[i], 0) + "btn"));
        button->setAlpha (0.5f);
        button->addListener (this);
        button->setLookAndFeel (&hotspotLook); // draws nothing: click targets over the knob's scale
        addAndMakeVisible (button);
    }
}

void K742GUI::placeRegenButtons()
{
    const auto k = regenKnob.getBounds().toFloat();
    const float w = (float) getWidth(), h = (float) getHeight();
    for (int i = 0; i < regenButtons.size(); ++i)
    {
        // The sixth target (index 5, value 5) is 39 design units wide instead of 35. Sizes scale
        // with the panel's size over the design size, and positions follow the regen knob's
        // current bounds.
        const float side = i == 5 ? Layout::regenMiddleButtonWidth : Layout::regenButtonSize;
        regenButtons[i]->setBounds ((int) (k.getX() + k.getWidth() * Layout::regenFx[i]),
                                    (int) (k.getY() + k.getHeight() * Layout::regenFy[i]),
                                    (int) (w * side / designWidth), (int) (h * Layout::regenButtonSize / designHeight));
    }
}

int K742GUI::inputChannels() const
{
    if (auto* bus = processor.getBus (true, 0))
        return bus->getNumberOfChannels();
    return 0;
}

void K742GUI::resized()
{
    const auto mask = DesignLayout::maskFractions;
    const float w = (float) getWidth(), h = (float) getHeight();
    powerMask.setBounds ((int) (w * mask.x), (int) (h * mask.y), (int) (w * mask.w), (int) (h * mask.h));

    placeButton (Layout::power, powerToggle, powerLook);
    tempoLamp.setBounds (scaled (Layout::tempoLamp));
    placeKnob (Layout::clockRate, clockRateKnob, clockRateLook);
    placeButton (Layout::clockUnit, clockUnitToggle, clockUnitLook);
    placeButton (Layout::lock, lockToggle, lockLook);
    noteBox.setBounds (scaled (Layout::noteBox));

    // With 2 input channels both offset knobs are placed, and with 1 only the left knob, at the
    // mono spot. Any other count places neither, so the knobs keep whatever bounds they had.
    const int channels = inputChannels();
    if (channels == 2)
    {
        placeKnob (Layout::offsetLeftStereo, offsetLeftKnob, offsetLeftLook);
        placeKnob (Layout::offsetRightStereo, offsetRightKnob, offsetRightLook);
    }
    else if (channels == 1)
    {
        placeKnob (Layout::offsetMono, offsetLeftKnob, offsetLeftLook);
    }

    placeKnob (Layout::rhythm, rhythmSelector, rhythmLook);
    placeKnob (Layout::texture, textureKnob, textureLook);
    tapPad.setBounds (scaled (Layout::tapPad));
    placeKnob (Layout::regen, regenKnob, regenLook);
    // Must come after the regen knob is placed, because the targets are positioned from its new
    // bounds.
    placeRegenButtons();
    placeKnob (Layout::pingPong, pingPongSelector, pingPongLook);
    placeKnob (Layout::modRate, modRateKnob, modRateLook);
    placeKnob (Layout::modDepth, modDepthKnob, modDepthLook);
    placeKnob (Layout::sat, satKnob, satLook);
    satRing.setBounds (scaled (Layout::satRing));
    placeStrip (strip(), Layout::strip);
    placeButton (Layout::phase, phaseToggle, phaseLook);
    clockLabel.setBounds (scaled (Layout::clockLabel));
}

void K742GUI::paint (juce::Graphics& g)
{
    // On a mono track the single offset knob gets its own caption.
    if (inputChannels() != 1 || g.getClipBounds().isEmpty())
        return;
    const auto caption = EmbeddedImages::get ("OVL_offset_png");
    // A missing caption image simply draws nothing.
    if (caption.isValid())
        g.drawImage (caption, scaled (Layout::monoCaption).toFloat(), juce::RectanglePlacement::stretchToFit);
}

//==================================================================================================
void K742GUI::applyLock()
{
    clockRateKnob.setEnabled (false);
    // The knob is disabled and set to the host tempo, and its listeners hear of the change
    // asynchronously.
    clockRateKnob.setValue (processor.hostBpm.load (std::memory_order_relaxed), juce::sendNotificationAsync);
}

void K742GUI::buttonClicked (juce::Button* button)
{
    if (button == &lockToggle)
    {
        if (lockToggle.getToggleState())
            applyLock();
        else
        {
            clockRateKnob.setEnabled (true);
            clockRateKnob.setAlpha (1.0f);
        }
        return;
    }

    if (button == &clockUnitToggle)
    {
        // Stores the unit (toggle on is nonzero) as an extra value. clockRateLabelText reads it to
        // choose between ms and bpm, and hostNotifyPending is raised alongside.
        processor.setExtraValue (clockUnitToggle.getToggleState(), Ids::clockRateUnit, Ids::extraType);
        processor.hostNotifyPending = true;
        return;
    }

    // A button that is not a ToggleButton casts to null and yields -1. A found index maps straight
    // into regenValues, so the fourth target sets 3.
    if (const int index = regenButtons.indexOf (dynamic_cast<juce::ToggleButton*> (button)); index >= 0)
        regenKnob.setValue (regenValues[(size_t) index], juce::sendNotificationAsync);
}

void K742GUI::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &rhythmSelector)
        writeNoteCaptions (noteBox, rhythmSelector.getValue(), Param::bbdSubDiv);
}

void K742GUI::comboBoxChanged (juce::ComboBox* box)
{
    // Choices made before the list was first opened (a preset, the host) do not show the readout.
    if (box == &noteBox && noteLook.popupShown)
        showReadout (clockLabel);
}

void K742GUI::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent == &clockRateKnob)
        clockRateKnob.updateText(); // the value text follows the unit setting and the keys
    recordHover (e, true);
}

void K742GUI::mouseDown (const juce::MouseEvent& e)
{
    recordHover (e, true);
    // A press anywhere while the pointer is over the rhythm selector brings up the clock readout.
    if (rhythmSelector.isMouseOver())
        showReadout (clockLabel);
}

void K742GUI::mouseUp (const juce::MouseEvent& e)
{
    recordHover (e, true);
}

void K742GUI::timerCallback (int id)
{
    // Poll tick: a locked clock knob that differs at all from hostBpm (say 120 against 120.5) is
    // reset through buttonClicked, which reaches applyLock because the toggle is on.
    if (id == pollTimer)
    {
        // A locked clock follows the host tempo.
        if (lockToggle.getToggleState() && clockRateKnob.getValue() != processor.hostBpm.load (std::memory_order_relaxed))
            buttonClicked (&lockToggle);

        // Holding Shift over the note box or rhythm selector keeps the readout up, refreshed every
        // poll tick.
        if (juce::ModifierKeys::currentModifiers.isShiftDown() && (hoverIn (noteBox) || rhythmSelector.isMouseOver()))
            showReadout (clockLabel);
    }
    else if (id == watchTimer)
    {
        updateMask (powerMask, powerToggle);
        const int channels = inputChannels();
        // lastInputChannels starts at 3, so any other count makes the first watch tick, which runs
        // from the constructor, repaint.
        if (channels != lastInputChannels)
        {
            lastInputChannels = channels;
            repaint();
        }
    }
}

juce::String K742GUI::clockRateLabelText() const
{
    const float rate = processor.effectiveClockRate.load (std::memory_order_relaxed);
    // A nonzero unit gives milliseconds per beat: an effective 120 reads "500.0 ms", otherwise
    // "120.0 bpm".
    if ((int) processor.getExtraValue (Ids::clockRateUnit, Ids::extraType) != 0)
        return juce::String (60000.0f / rate, 1) + " ms";
    return juce::String (rate, 1) + " bpm";
}

float K742GUI::lampPeriod() const
{
    // Returns one beat in seconds, so 120 on the knob gives 0.5.
    return 60.0f / (float) clockRateKnob.getValue();
}
