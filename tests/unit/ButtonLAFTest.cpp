/*
 * Checks the image-drawing look for toggle buttons by rendering buttons with it and comparing the
 * result pixel for pixel with frames cut from embedded images. Each look is built from a type
 * number, a blink flag and a momentary flag. The tests then drive it directly through mouseUp and
 * timerCallback on its two named timers instead of waiting for real time. They also cover where
 * the picture is placed, the button's fractional hit rectangle, and whether the look or its button
 * may be destroyed first.
 */
#include "ControlTestSupport.h"

#include "gui/controls/ButtonLAF.h"
#include "gui/controls/EmbeddedImages.h"

using namespace k746test;

namespace
{
// Pairs a look with a toggle button sized w by h. The destructor body unhooks the look before
// either member is destroyed.
struct ImageButton
{
    ImageButton (int type, bool blink, bool momentary, int w = 90, int h = 90) : laf (type, blink, momentary)
    {
        button.setClickingTogglesState (true);
        button.setLookAndFeel (&laf);
        button.setBounds (0, 0, w, h);
        // Passing the full button size with zeros for the rest makes the picture fill the whole
        // button, as the targetArea check shows for (40, 20, 0, 0, 0, 0).
        laf.setGeometry ((float) w, (float) h, 0, 0, 0, 0);
        // One render lets the look take hold of this button, as LookOrButtonMayGoFirst checks
        // through laf.button, so later mouseUp and timerCallback calls act on it.
        snapshot (button);
    }
    ~ImageButton() { button.setLookAndFeel (nullptr); }

    LAFs::ButtonLAF laf;
    MToggleButton button;
};
} // namespace

TEST (ButtonLAF, OffAndOnFramesAndTheInvisibleType)
{
    ImageButton power (25, false, false, 64, 64);
    // Type 25's image holds two frames, off then on, each stretched over the whole 64 by 64
    // button.
    const auto frames = EmbeddedImages::cutFrames (EmbeddedImages::get ("BTN_RED_power_png"), 2);
    EXPECT_TRUE (sameImage (snapshot (power.button), expectedDrawing (64, 64, frames[0], { 0, 0, 64, 64 })));
    power.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (snapshot (power.button), expectedDrawing (64, 64, frames[1], { 0, 0, 64, 64 })));

    // Type 0 draws nothing yet toggles like any button.
    ImageButton hidden (0, false, false);
    hidden.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isBlank (snapshot (hidden.button)));
    EXPECT_TRUE (hidden.button.getToggleState());
}

TEST (ButtonLAF, CopyButtonShowsCopyToAOrCopyToB)
{
    ImageButton copy (8, false, true, 64, 38);
    const auto frames = EmbeddedImages::cutFrames (EmbeddedImages::get ("ICON_14_state_copy_png"), 4);
    // With alternate frames on, off and on show frames 2 and 3 of the four. With them off, the
    // same on button shows frame 1 of the first pair.
    copy.laf.setAlternateFrames (true);
    EXPECT_TRUE (sameImage (snapshot (copy.button), expectedDrawing (64, 38, frames[2], { 0, 0, 64, 38 })));
    copy.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (snapshot (copy.button), expectedDrawing (64, 38, frames[3], { 0, 0, 64, 38 })));
    copy.laf.setAlternateFrames (false);
    EXPECT_TRUE (sameImage (snapshot (copy.button), expectedDrawing (64, 38, frames[1], { 0, 0, 64, 38 })));
}

TEST (ButtonLAF, MomentaryButtonsSwitchOffOnceAfterTheLastRelease)
{
    ImageButton reset (24, false, true);
    int changes = 0;
    reset.button.onStateChange = [&] { ++changes; };
    reset.button.setToggleState (true, juce::dontSendNotification);

    // The button is already on, so a release starts the release timer rather than toggling it.
    reset.laf.mouseUp (mouseAt (reset.button, { 45, 45 }));
    reset.laf.mouseUp (mouseAt (reset.button, { 45, 45 })); // second release restarts the 300 ms
    EXPECT_TRUE (reset.laf.isTimerRunning (LAFs::ButtonLAF::releaseTimer));
    EXPECT_EQ (reset.laf.getTimerInterval (LAFs::ButtonLAF::releaseTimer), 300);
    // Firing the timer by hand switches the button off once and leaves the timer stopped, so
    // nothing fires again.
    reset.laf.timerCallback (LAFs::ButtonLAF::releaseTimer);
    EXPECT_FALSE (reset.button.getToggleState());
    EXPECT_FALSE (reset.laf.isTimerRunning (LAFs::ButtonLAF::releaseTimer));
}

TEST (ButtonLAF, BlinkingButtonsAlternateWhileOn)
{
    ImageButton lock (21, true, false);
    const auto frames = EmbeddedImages::cutFrames (EmbeddedImages::get ("BTN_ORNG_lock_png"), 2);
    lock.button.setToggleState (true, juce::dontSendNotification);
    // Releasing a blinking button while it is on starts the blink timer at 500 ms.
    lock.laf.mouseUp (mouseAt (lock.button, { 45, 45 }));
    EXPECT_EQ (lock.laf.getTimerInterval (LAFs::ButtonLAF::blinkTimer), 500);

    const juce::Rectangle<float> all (0, 0, 90, 90);
    lock.laf.timerCallback (LAFs::ButtonLAF::blinkTimer); // starts with frame 0
    EXPECT_TRUE (sameImage (snapshot (lock.button), expectedDrawing (90, 90, frames[0], all)));
    lock.laf.timerCallback (LAFs::ButtonLAF::blinkTimer);
    EXPECT_TRUE (sameImage (snapshot (lock.button), expectedDrawing (90, 90, frames[1], all)));

    // Off, it shows the off picture steadily.
    lock.button.setToggleState (false, juce::dontSendNotification);
    // A tick that comes after the button is off still lands on frame 0 instead of carrying on the
    // alternation.
    lock.laf.timerCallback (LAFs::ButtonLAF::blinkTimer);
    EXPECT_TRUE (sameImage (snapshot (lock.button), expectedDrawing (90, 90, frames[0], all)));
}

TEST (ButtonLAF, GeometryPlacesThePictureAndTheHitRectangleCounts)
{
    LAFs::ButtonLAF laf (3, false, false);
    laf.setGeometry (40, 20, 0, 0, 0, 0);
    EXPECT_EQ (laf.targetArea(), juce::Rectangle<float> (0, 0, 40, 20));
    laf.setGeometry (40, 20, 10, 0, 0, 0);
    // A picture 10 wide is centred in the 40 wide area, (40 - 10) / 2 = 15 from the left, and
    // keeps the full height of 20.
    EXPECT_EQ (laf.targetArea(), juce::Rectangle<float> (15, 0, 10, 20));

    MToggleButton button;
    button.setBounds (0, 0, 100, 100);
    EXPECT_FALSE (button.hitTest (50, 50)); // the default rectangle hits nothing
    // Fractions of the bounds: on 100 by 100 this spans 15 up to but not including 85 on each
    // axis, so 15 and 84 hit while 14 and 85 miss.
    button.setHitRectangle (0.15f, 0.15f, 0.7f, 0.7f);
    EXPECT_TRUE (button.hitTest (15, 15));
    EXPECT_TRUE (button.hitTest (84, 84));
    EXPECT_FALSE (button.hitTest (85, 50));
    EXPECT_FALSE (button.hitTest (14, 50));
}

TEST (ButtonLAF, LookOrButtonMayGoFirst)
{
    // A look destroyed before its button unhooks itself: the button keeps working.
    auto button = std::make_unique<juce::ToggleButton>();
    {
        // This look is destroyed at the end of the block while the button lives on. Afterwards the
        // button falls back to the default look and still renders.
        LAFs::ButtonLAF laf (25, true, true);
        button->setLookAndFeel (&laf);
        button->setBounds (0, 0, 64, 64);
        laf.setGeometry (64, 64, 0, 0, 0, 0);
        snapshot (*button);
        EXPECT_EQ (laf.button.getComponent(), button.get());
    }
    EXPECT_EQ (&button->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    snapshot (*button);

    // A button destroyed first leaves the look with nothing to call.
    LAFs::ButtonLAF laf (24, false, true);
    button->setLookAndFeel (&laf);
    laf.setGeometry (64, 64, 0, 0, 0, 0);
    snapshot (*button);
    // Unhooking and then destroying the button leaves the look's pointer reading null, and a
    // release-timer tick then has no button to switch off.
    button->setLookAndFeel (nullptr);
    button.reset();
    laf.timerCallback (LAFs::ButtonLAF::releaseTimer);
    EXPECT_EQ (laf.button.getComponent(), nullptr);
}
