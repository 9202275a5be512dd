/*
 * Runs the main panel. The constructor binds each control to its parameter, fits the looks and
 * fills the ducker position box. resized() lays out every child by scaling design rectangles to
 * the panel's current size, with the two module panels swapped by module order. Two timers drive
 * the rest. The notify timer turns a pending host notification into a click of the hidden
 * info-dump toggle. The watch timer dims the noise knob, greys the two stereo-only controls on a
 * mono input, applies the Ctrl+Alt neutral-value rule and repaints the input indicators when their
 * frames change. buttonClicked handles the A/B slots, size storing, module order and meter mode.
 */
#include "PluginGUI.h"

#include "gui/controls/EmbeddedImages.h"
#include "gui/editor/PanelWiring.h"

namespace Layout = DesignLayout::Main;

namespace
{
// The prefix of the mono notice; mouseDown appends the quoted name of the dimmed control that was
// clicked.
const juce::String monoNoticeText = "This is a mono track. Please Insert K746 to on a stereo track to use ";
}

// processor is declared before the module panels and the preset bar, so the pointer is already set
// when they are built from the same processor.
PluginGUI::PluginGUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (&p), delayPanel (p), reverbPanel (p), presetBar (p)
{
    // Bindings; the panel is not yet a listener, so none of its callbacks run.
    bind (infoDumpToggle, ParamIds::infoDump);
    bind (polarityButton, ParamIds::polarity);
    bind (bypassButton, ParamIds::bypass);
    bind (oversamplingButton, ParamIds::oversampling);
    bind (noiseSwitch, ParamIds::noiseSwitch);
    bind (noiseKnob, ParamIds::noiseLevel);
    bind (duckThresholdKnob, ParamIds::duckingThreshold);
    bind (duckReleaseFader, ParamIds::duckingRelease);
    bind (duckAttackKnob, ParamIds::duckingAttack);
    bind (duckKneeKnob, ParamIds::duckingKnee);
    bind (duckRatioFader, ParamIds::duckingRatio);
    bind (duckModeSelector, ParamIds::duckingMode);
    bind (moduleOrderButton, ParamIds::moduleOrder);
    bind (routingButton, ParamIds::processingType);
    bind (mixTypeSelector, ParamIds::mixType);
    bind (wetOutKnob, ParamIds::wetOut);
    bind (wetSatKnob, ParamIds::wetSat);
    bind (wetMixKnob, ParamIds::mix);
    bind (mainOutKnob, ParamIds::mainOut);
    bind (resetButton, ParamIds::reset);

    revIndicatorStrip = EmbeddedImages::get ("ICONS_dry_rev_png");
    dlyIndicatorStrip = EmbeddedImages::get ("ICONS_dry_dly_png");
    // Each strip is cut into two frames, indexed 0 and 1 by indicatorFrames(); paint() then draws
    // one frame per indicator.
    revIndicatorFrames = EmbeddedImages::cutFrames (revIndicatorStrip, 2);
    dlyIndicatorFrames = EmbeddedImages::cutFrames (dlyIndicatorStrip, 2);

    addAndMakeVisible (delayPanel);
    addAndMakeVisible (reverbPanel);
    attachButtonLAF (bypassButton, bypassLook, true);
    attachButtonLAF (polarityButton, polarityLook);
    attachButtonLAF (oversamplingButton, oversamplingLook);
    // The initial click runs the module-order branch of buttonClicked, which loads the background
    // for the restored order; the width is still 0 here, so the layout and repaint step is
    // skipped.
    attachButtonLAF (moduleOrderButton, moduleOrderLook, true);
    mixTypeLook.inlineValueText = 1;
    attachSliderLAF (mixTypeSelector, mixTypeLook);
    attachButtonLAF (routingButton, routingLook);
    addAndMakeVisible (presetBar);
    attachButtonLAF (stateSwitch, stateSwitchLook);
    attachButtonLAF (stateCopy, stateCopyLook);
    // Shows the restored active slot without a notification, so switchAbSlot is not called again
    // while the panel is being built.
    stateSwitch.setToggleState (processor->abActiveSlot != 0, juce::dontSendNotification);
    stateCopyLook.setAlternateFrames (processor->abActiveSlot != 0);
    attachButtonLAF (noiseSwitch, noiseSwitchLook);
    noiseLook.inlineValueText = 1;
    attachSliderLAF (noiseKnob, noiseLook);
    mainOutLook.inlineValueText = 1;
    attachSliderLAF (mainOutKnob, mainOutLook);

    duckPositionBox.setLookAndFeel (&duckPositionLook);
    const auto& positions = duckingPositionNames();
    // Item ids are index + 1 because a ComboBox reserves id 0 for no selection; entries with empty
    // names are left out.
    for (int i = 0; i < positions.size(); ++i)
        if (positions[i].isNotEmpty())
            duckPositionBox.addItem (positions[i], i + 1);
    addAndMakeVisible (duckPositionBox);
    // Created after the items are added, so the attachment can select the item for the parameter's
    // current value.
    duckPositionAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processor->parameterTree, ParamIds::duckingPos, duckPositionBox);

    for (auto* knob : { &duckThresholdKnob, &wetOutKnob, &wetSatKnob, &wetMixKnob })
    {
        // The same circular hit area is used for all four of these knobs.
        knob->hitMode = MSlider::circle;
        knob->hitCentreX = 1.0f;
        knob->hitCentreY = 0.816f;
        knob->hitRadius = 1.0f;
    }
    for (auto* fader : { &duckReleaseFader, &duckRatioFader })
    {
        fader->hitMode = MSlider::curve;
        // Only the ratio fader's curve is mirrored (1); the release fader's curve keeps 0.
        fader->curveMirrored = fader == &duckRatioFader ? 1.0f : 0.0f;
        fader->curveStroke = 0.55f;
    }
    resetButton.setHitRectangle (0.15f, 0.15f, 0.7f, 0.7f);

    attachSliderLAF (duckThresholdKnob, duckThresholdLook);
    addAndMakeVisible (duckRing);
    attachSliderLAF (duckReleaseFader, duckReleaseLook);
    attachSliderLAF (duckRatioFader, duckRatioLook);
    attachSliderLAF (duckModeSelector, duckModeLook);
    addAndMakeVisible (starField);
    attachButtonLAF (resetButton, resetLook);
    attachSliderLAF (wetOutKnob, wetOutLook);
    addAndMakeVisible (wetOutRing);
    attachSliderLAF (wetSatKnob, wetSatLook);
    addAndMakeVisible (wetSatRing);
    attachSliderLAF (wetMixKnob, wetMixLook);
    addAndMakeVisible (levelMeter);
    attachButtonLAF (meterModeToggle, meterModeLook);
    // Restores the meter mode from the stored extra value. Toggle on means displayMode 0 and off
    // means 1; buttonClicked uses the same mapping, so keep the two in step.
    meterModeToggle.setToggleState ((int) processor->getExtraValue (Ids::ioMeterMode, Ids::extraType) != 0, juce::dontSendNotification);
    levelMeter.displayMode = meterModeToggle.getToggleState() ? 0 : 1;
    attachButtonLAF (sizeStoreButton, sizeStoreLook);

    // Listening to children as well lets mouseDown see clicks on controls deep inside the module
    // panels; e.eventComponent is then the child that was clicked.
    addMouseListener (this, true);

    startTimer (notifyTimer, 500);
    startTimer (watchTimer, 100);
    // Both callbacks run once straight away, so the dimming, the indicators and any pending
    // notification take effect before the first 100 ms or 500 ms tick.
    timerCallback (watchTimer);
    timerCallback (notifyTimer);
}

PluginGUI::~PluginGUI()
{
    // Stopping the timers here prevents a callback from running while the members are torn down
    // after this body.
    stopTimer (notifyTimer);
    stopTimer (watchTimer);
}

//==================================================================================================
void PluginGUI::bind (juce::Button& button, const juce::String& id)
{
    // Ids missing from the parameter tree are skipped, so such a control stays unbound and keeps
    // its own value.
    if (processor->parameterTree.getParameter (id) != nullptr)
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (processor->parameterTree, id, button));
}

void PluginGUI::bind (juce::Slider& slider, const juce::String& id)
{
    if (processor->parameterTree.getParameter (id) != nullptr)
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (processor->parameterTree, id, slider));
}

void PluginGUI::attachButtonLAF (juce::Button& button, LAFs::ButtonLAF& look, bool initialClick)
{
    PanelWiring::attachButton (*this, *this, button, look);
    // Runs buttonClicked once with the button's current state, so setup that depends on that state
    // is applied at attach time.
    if (initialClick)
        buttonClicked (&button);
}

void PluginGUI::attachSliderLAF (MSlider& slider, LAFs::SliderLAF& look)
{
    PanelWiring::attachSlider (*this, *this, slider, look);
}

juce::Rectangle<int> PluginGUI::scaled (DesignLayout::Rect r) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Design rectangles are in 2002 x 1218 units, so they are halved and then scaled to the
    // panel's size, truncating toward zero. Example at 1001 x 609: x = 500 gives 250 and h = 100
    // gives 50; at 1502 wide, x = 500 gives 375.
    return { (int) (r.x * 0.5f * w / 1001.0f), (int) (r.y * 0.5f * h / 609.0f),
             (int) (r.w * 0.5f * w / 1001.0f), (int) (r.h * 0.5f * h / 609.0f) };
}

void PluginGUI::placeComponent (DesignLayout::Rect r, juce::Component& c)
{
    c.setBounds (scaled (r));
}

void PluginGUI::placeButton (DesignLayout::Rect r, juce::Button& button, LAFs::ButtonLAF& look)
{
    button.setBounds (scaled (r));
    // Called after setBounds, so the look takes the button's new size.
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0, 0, 0, 0);
}

void PluginGUI::placeKnob (DesignLayout::Rect r, MSlider& slider, LAFs::SliderLAF& look)
{
    slider.setBounds (scaled (r));
    look.setGeometry ((float) slider.getWidth(), (float) slider.getHeight(), 0, 0, 0, 0);
    // Called after the slider has its scaled bounds.
    PanelWiring::setDragExtent (slider, look.style);
}

void PluginGUI::resized()
{
    // With the module-order toggle on, the delay panel takes the right slot and the reverb panel
    // the left; off is the reverse.
    const bool reverbFirst = moduleOrderButton.getToggleState();
    placeComponent ({ reverbFirst ? Layout::rightPanelX : Layout::leftPanelX, 0, Layout::panelWidth, Layout::height }, delayPanel);
    placeComponent ({ reverbFirst ? Layout::leftPanelX : Layout::rightPanelX, 0, Layout::panelWidth, Layout::height }, reverbPanel);
    placeButton (Layout::bypass, bypassButton, bypassLook);
    placeButton (Layout::polarity, polarityButton, polarityLook);
    placeButton (Layout::oversampling, oversamplingButton, oversamplingLook);
    placeButton (Layout::noiseSwitch, noiseSwitch, noiseSwitchLook);
    placeKnob (Layout::noiseKnob, noiseKnob, noiseLook);
    placeButton (Layout::moduleOrder, moduleOrderButton, moduleOrderLook);
    placeButton (Layout::routing, routingButton, routingLook);
    placeComponent (Layout::presetBar, presetBar);
    placeButton (Layout::stateSwitch, stateSwitch, stateSwitchLook);
    placeButton (Layout::stateCopy, stateCopy, stateCopyLook);
    placeKnob (Layout::mixType, mixTypeSelector, mixTypeLook);
    placeKnob (Layout::mainOut, mainOutKnob, mainOutLook);
    placeComponent (Layout::duckPosition, duckPositionBox);
    placeKnob (Layout::duckMode, duckModeSelector, duckModeLook);
    placeKnob (Layout::duckRatio, duckRatioFader, duckRatioLook);
    placeKnob (Layout::duckThreshold, duckThresholdKnob, duckThresholdLook);
    placeComponent (Layout::duckRing, duckRing);
    placeKnob (Layout::duckRelease, duckReleaseFader, duckReleaseLook);
    placeButton (Layout::reset, resetButton, resetLook);
    placeComponent (Layout::wetOutRing, wetOutRing);
    placeKnob (Layout::wetSat, wetSatKnob, wetSatLook);
    placeComponent (Layout::wetSatRing, wetSatRing);
    placeKnob (Layout::wetOut, wetOutKnob, wetOutLook);
    placeKnob (Layout::wetMix, wetMixKnob, wetMixLook);
    placeComponent (Layout::levelMeter, levelMeter);
    placeButton (Layout::meterMode, meterModeToggle, meterModeLook);
    placeButton (Layout::sizeStore, sizeStoreButton, sizeStoreLook);
    placeComponent (Layout::starField, starField);
}

//==================================================================================================
float PluginGUI::duckRingValue() const
{
    // The ducker's gain reduction is clamped to 0 ... 30 dB and mapped to 0 ... 1 for the ring.
    // Example: 15 dB gives 0.5, 40 dB gives 1, and a negative value gives 0.
    return (float) juce::jlimit (0.0, 30.0, processor->getDuckerGainReduction()) / 30.0f;
}

std::pair<int, int> PluginGUI::indicatorFrames() const
{
    // If either module's power is off or the routing toggle is on, both indicators show frame 0.
    // Otherwise module order on gives reverb frame 1 and delay frame 0, and off gives the reverse.
    if (! delayPanel.powerToggle.getToggleState() || ! reverbPanel.powerToggle.getToggleState() || routingButton.getToggleState())
        return { 0, 0 };
    return moduleOrderButton.getToggleState() ? std::pair<int, int> { 1, 0 } : std::pair<int, int> { 0, 1 };
}

void PluginGUI::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool reverbFirst = moduleOrderButton.getToggleState();
    // The indicator bounds are computed here in 1001 x 609 units and kept, so the watch timer can
    // repaint just those rectangles; their x positions (287.5 and 696) swap with module order.
    const float y = 563.5f * h / 609.0f, iw = 15.0f * w / 1001.0f, ih = 13.0f * h / 609.0f;
    revIndicatorBounds = { (reverbFirst ? 696.0f : 287.5f) * w / 1001.0f, y, iw, ih };
    dlyIndicatorBounds = { (reverbFirst ? 287.5f : 696.0f) * w / 1001.0f, y, iw, ih };

    const auto [revFrame, dlyFrame] = indicatorFrames();
    // juce::Array returns an invalid image for an index it lacks, so a missing or short strip
    // draws nothing instead of failing.
    if (revIndicatorFrames[revFrame].isValid())
        g.drawImage (revIndicatorFrames[revFrame], revIndicatorBounds, juce::RectanglePlacement::stretchToFit);
    if (dlyIndicatorFrames[dlyFrame].isValid())
        g.drawImage (dlyIndicatorFrames[dlyFrame], dlyIndicatorBounds, juce::RectanglePlacement::stretchToFit);
}

void PluginGUI::storeEditorSize()
{
    // The size is stored as extra values that the host learns about through the notify timer
    // within 500 ms.
    processor->setExtraValue (getWidth(), Ids::editorWidth, Ids::extraType);
    processor->setExtraValue (getHeight(), Ids::editorHeight, Ids::extraType);
    processor->hostNotifyPending = true;
}

void PluginGUI::buttonClicked (juce::Button* button)
{
    if (button == &stateSwitch)
    {
        // The copy button's frames follow the active slot; slot 1 is the toggle's on state.
        stateCopyLook.setAlternateFrames (stateSwitch.getToggleState());
        // The state left is stored before the other is restored, so switching twice loses nothing.
        processor->switchAbSlot (stateSwitch.getToggleState() ? 1 : 0);
        // The copy button's look changed frames without a change of its own state, so it is
        // repainted explicitly.
        repaint (stateCopy.getBounds());
        stateCopy.repaint();
    }
    else if (button == &stateCopy)
    {
        // Copies only on the press; the release of the momentary button arrives with the toggle
        // off and is ignored.
        if (stateCopy.getToggleState())
            processor->copyToOtherAbSlot();
    }
    else if (button == &sizeStoreButton)
    {
        if (! sizeStoreButton.getToggleState())
            return; // the momentary release
        storeEditorSize();
        processor->hostNotifyPending = true;
        // Storing the size also marks the current preset as modified.
        processor->presetModified = true;
    }
    else if (button == &moduleOrderButton)
    {
        backgroundImage = EmbeddedImages::get (moduleOrderButton.getToggleState() ? "_K746_background_RD_png" : "_K746_background_DR_png");
        // Width 0 means the panel is not laid out yet, which is the case for the constructor's
        // initial click; the layout step waits for the first resized().
        if (getWidth() > 0)
        {
            resized();
            repaint();
            if (auto* editor = getParentComponent())
                editor->repaint(); // the editor draws the background
        }
    }
    else if (button == &meterModeToggle)
    {
        // The mode is also stored as an extra value, which the constructor reads back on the next
        // build.
        levelMeter.displayMode = meterModeToggle.getToggleState() ? 0 : 1;
        processor->setExtraValue (meterModeToggle.getToggleState(), Ids::ioMeterMode, Ids::extraType);
        processor->hostNotifyPending = true;
    }
}

//==================================================================================================
bool PluginGUI::isStereo() const
{
    // Mono means input bus 0 is missing or has fewer than two channels.
    auto* bus = processor->getBus (true, 0);
    return bus != nullptr && bus->getNumberOfChannels() >= 2;
}

void PluginGUI::dimForMono (juce::Component& control, bool stereo, LAFs::SliderLAF* reattach)
{
    bool changed = false;
    // Alpha serves as the dimmed flag, with 0.75 as the threshold, so repeated ticks change and
    // repaint a control only once per transition.
    if (! stereo && control.getAlpha() > 0.75f)
    {
        control.setAlpha (0.45f);
        control.setEnabled (false);
        changed = true;
    }
    else if (stereo && control.getAlpha() < 0.75f && processor->isParameterEnabled (control.getName()))
    {
        // (a control Ctrl+Alt holds at its neutral value stays greyed and disabled until released)
        control.setAlpha (1.0f);
        control.setEnabled (true);
        changed = true;
    }
    if (! changed)
        return;
    if (reattach != nullptr)
    {
        // A control drawn through a SliderLAF is flagged for reattachment, and the whole panel is
        // repainted instead of only the control.
        reattach->needsAttach = true;
        repaint();
    }
    else
    {
        control.repaint();
    }
}

std::array<MSlider*, 15> PluginGUI::switchableControls()
{
    return { &delayPanel.offsetLeftKnob, &delayPanel.offsetRightKnob, &delayPanel.textureKnob, &delayPanel.modDepthKnob,
             &delayPanel.satKnob, &delayPanel.bandwidthKnob, &delayPanel.lpfFader, &delayPanel.hpfFader,
             &reverbPanel.preDelayKnob, &reverbPanel.dampingKnob, &reverbPanel.satKnob, &reverbPanel.bandwidthKnob,
             &reverbPanel.lpfFader, &reverbPanel.hpfFader, &wetSatKnob };
}

void PluginGUI::suspendControlOnModifiers (MSlider& control)
{
    // Suspends only while Ctrl and Alt are both held and the pointer is over the control or one of
    // its children; a control whose parameter is already disabled is left alone.
    const auto mods = currentModifiers();
    if (! (mods.isCtrlDown() && mods.isAltDown()) || ! pointerIsOver (control))
        return;
    if (! processor->isParameterEnabled (control.getName()))
        return;
    processor->setParameterEnabled (control.getName(), 0);
    // Alpha 0.5 falls in the 0.4 ... 0.75 band that mouseDown treats as dimmed.
    control.setAlpha (0.5f);
    control.setEnabled (false);
    control.repaint();
}

void PluginGUI::restoreControlOnModifiers (MSlider& control)
{
    const auto mods = currentModifiers();
    // As soon as neither Ctrl nor Alt is held, every control whose parameter is disabled is
    // re-enabled, wherever the pointer is.
    if (mods.isCtrlDown() || mods.isAltDown() || processor->isParameterEnabled (control.getName()))
        return;
    processor->setParameterEnabled (control.getName(), 1);
    control.setAlpha (1.0f);
    control.setEnabled (true);
    control.repaint();
}

void PluginGUI::timerCallback (int id)
{
    if (id == notifyTimer)
    {
        // A settings change becomes a change of the hidden parameter, which the host records.
        if (processor->hostNotifyPending.exchange (false))
            infoDumpToggle.triggerClick();
        return;
    }
    if (id != watchTimer)
        return;

    const bool noiseOn = noiseSwitch.getToggleState();
    // The noise knob only fades while the noise switch is off; it stays enabled.
    if (noiseOn && noiseKnob.getAlpha() < 0.75f)
    {
        noiseKnob.setAlpha (1.0f);
        noiseKnob.repaint();
    }
    else if (! noiseOn && noiseKnob.getAlpha() > 0.75f)
    {
        noiseKnob.setAlpha (0.45f);
        noiseKnob.repaint();
    }

    const bool stereo = isStereo();
    dimForMono (delayPanel.offsetRightKnob, stereo, nullptr);
    dimForMono (delayPanel.pingPongSelector, stereo, &delayPanel.pingPongLook);

    for (auto* control : switchableControls())
        suspendControlOnModifiers (*control);
    for (auto* control : switchableControls())
        restoreControlOnModifiers (*control);

    // The indicators follow the powers, the routing and the order; repainted when one changes.
    if (const auto frames = indicatorFrames(); frames != paintedIndicatorFrames)
    {
        // Storing the pair means that later ticks with unchanged frames repaint nothing.
        paintedIndicatorFrames = frames;
        repaint (revIndicatorBounds.getSmallestIntegerContainer());
        repaint (dlyIndicatorBounds.getSmallestIntegerContainer());
    }
}

void PluginGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.eventComponent;
    if (clicked == nullptr)
        return;
    const float alpha = clicked->getAlpha();
    // The 0.4 ... 0.75 band covers both the mono dimming (0.45) and the Ctrl+Alt suspension (0.5);
    // only the two stereo-only controls show the notice.
    const bool dimmed = alpha > 0.4f && alpha < 0.75f;
    if (dimmed && clicked == &delayPanel.offsetRightKnob)
        monoNotice.showToast (monoNoticeText + "\"Right Channel Delay Offet\"", *this);
    else if (dimmed && clicked == &delayPanel.pingPongSelector)
        monoNotice.showToast (monoNoticeText + "\"Ping Pong\"", *this);
}
