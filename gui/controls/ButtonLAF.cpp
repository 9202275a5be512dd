/*
 * Draws an image button from an embedded strip chosen by a numeric type, stretching the off or on
 * frame into a centred target area. Attachment is lazy: the first draw after construction or
 * setGeometry records the button in a safe pointer and registers this object as its mouse and
 * button listener. A mouse release then starts the release or blink timer, and timerCallback
 * either switches the toggle off or swaps the on picture. The destructor stops both timers,
 * detaches the listeners and clears itself as the button's look and feel if still installed.
 */
#include "ButtonLAF.h"

#include "EmbeddedImages.h"
#include "ProportionalHit.h"

namespace LAFs
{
namespace
{
// Types without an entry give null, which loadButtonImages turns into an empty image, so such
// buttons draw nothing.
const char* resourceForType (int type)
{
    switch (type)
    {
        case 1: return "ICON_Close_BTN_png";
        case 3: return "ICON_01_bypass_png";
        case 4: return "ICON_02_phase_png";
        case 5: return "ICON_04_os_png";
        case 7: return "ICON_13_state_switch_png";
        case 8: return "ICON_14_state_copy_png";
        case 9: return "ICON_30_menu_png";
        case 12: return "ICON_06_save_png";
        case 13: return "ICON_10_save_as_png";
        case 14: return "ICON_07_arrow_LEFT_png";
        case 15: return "ICON_09_arrow_RIGHT_png";
        case 16: return "S_button_png";
        case 17: return "BTN_RMS_PK_switch_png";
        case 18: return "ICON_order_png";
        case 19: return "BTN_TRQ_ppong2_png"; // L|R
        case 20: return "BTN_TRQ_ppong1_png"; // L+R
        case 21: return "BTN_ORNG_lock_png";
        case 22: return "BTN_RED_sync_png";
        case 23: return "ICON_routing_png";
        case 24: return "BTN_RED_reset_png";
        case 25: return "BTN_RED_power_png";
        case 26: return "ICON_BBD_NOISE_BTN_png";
        case 27: return "BTN_GRN_phase_png";
        case 28: return "BTN_clkrate_png";
        default: return nullptr;
    }
}
} // namespace

ButtonLAF::ButtonLAF (int typeToUse, bool blink, bool isMomentary)
    : type (typeToUse), blinkOnRelease (blink), momentary (isMomentary)
{
    loadButtonImages (type);
}

ButtonLAF::~ButtonLAF()
{
    stopTimer (releaseTimer);
    stopTimer (blinkTimer);

    if (auto* b = button.getComponent())
    {
        b->removeMouseListener (this);
        b->removeListener (this);
        if (&b->getLookAndFeel() == this)
            b->setLookAndFeel (nullptr);
    }
    frames.clear();
    offImage = {};
    onImage = {};
}

void ButtonLAF::loadButtonImages (int typeToLoad)
{
    // The copy button's strip (type 8) holds four frames: two pairs. Every other strip holds an
    // off and an on frame.
    frameCount = typeToLoad == 8 ? 4 : 2;
    const auto* resource = resourceForType (typeToLoad);
    frames = EmbeddedImages::cutFrames (resource != nullptr ? EmbeddedImages::get (resource) : juce::Image(), frameCount);
    offImage = frames[0];
    onImage = frames[1];
    // Type 0 never triggers a repaint here, and repaintButton also refuses it.
    if (typeToLoad != 0)
        repaintButton();
}

void ButtonLAF::setAlternateFrames (bool alternate)
{
    if (type != 8)
        return;
    frames = EmbeddedImages::cutFrames (EmbeddedImages::get (resourceForType (8)), 4);
    offImage = frames[alternate ? 2 : 0];
    onImage = frames[alternate ? 3 : 1];
}

void ButtonLAF::setGeometry (float cw, float ch, float iw, float ih, float cx, float cy)
{
    controlWidth = cw;
    controlHeight = ch;
    // A size or centre of zero or less falls back to the control. For example, setGeometry(90, 60,
    // 0, 0, 0, 0) draws 90 by 60 centred at (45, 30). needsAttach re-arms attachment for the next
    // draw.
    imageWidth = iw > 0.0f ? iw : cw;
    imageHeight = ih > 0.0f ? ih : ch;
    centreX = cx > 0.0f ? cx : cw / 2.0f;
    centreY = cy > 0.0f ? cy : ch / 2.0f;
    needsAttach = true;
}

juce::Rectangle<float> ButtonLAF::targetArea() const
{
    // For example, centre (45, 30) with a 40 by 20 image gives the rectangle x 25, y 20, width 40,
    // height 20.
    return { centreX - imageWidth / 2.0f, centreY - imageHeight / 2.0f, imageWidth, imageHeight };
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool, bool)
{
    if (needsAttach)
    {
        // A SafePointer, so the timers and the destructor see null once the button has been
        // deleted.
        button = &b;
        b.addMouseListener (this, true);
        b.addListener (this); // the framework ignores a second registration
        needsAttach = false;
    }

    const auto& picture = b.getToggleState() ? onImage : offImage;
    if (picture.isValid())
        g.drawImage (picture, targetArea(), juce::RectanglePlacement::stretchToFit);
}

void ButtonLAF::mouseUp (const juce::MouseEvent&)
{
    // After releaseDelay milliseconds (300 by default) the release timer turns the toggle off and
    // notifies listeners.
    if (momentary)
        startTimer (releaseTimer, releaseDelay);
    if (blinkOnRelease)
    {
        blinkPhase = true;
        // Every 500 ms the on picture alternates between frame 0 and frame 1. Within this class
        // only the destructor stops the blink timer.
        startTimer (blinkTimer, 500);
    }
}

void ButtonLAF::timerCallback (int id)
{
    if (id == releaseTimer)
    {
        // Stopping itself makes the release a single shot for each mouse release.
        stopTimer (releaseTimer);
        if (auto* b = button.getComponent())
            b->setToggleState (false, juce::sendNotification);
    }
    else if (id == blinkTimer)
    {
        onImage = blinkPhase ? frames[0] : frames[1];
        blinkPhase = ! blinkPhase;
        repaintButton();
    }
}

void ButtonLAF::repaintButton()
{
    // Skipped when the button is gone or the type is 0.
    if (auto* b = button.getComponent(); b != nullptr && type != 0)
        b->repaint();
}
} // namespace LAFs

bool MToggleButton::hitTest (int x, int y)
{
    // Delegates to insideProportions with the rectangle set by setHitRectangle.
    return insideProportions (x, y, getWidth(), getHeight(), hitX, hitY, hitWidth, hitHeight);
}
