/*
 * Checks two overlay controls by painting them with the snapshot helper: the mask's fill, its
 * see-through rounded bottom corners and its pass-through of clicks, and the toast's life over a
 * parent from showing through fade-in, hold and fade-out. The toast tests call timerCallback by
 * hand with each timer's id instead of running the message loop, so each call stands for one tick
 * of that timer.
 */
#include "ControlTestSupport.h"

#include "gui/controls/ComponentMask.h"
#include "gui/controls/ToastMessage.h"

using namespace k746test;

TEST (ComponentMask, BlackWithRoundedBottomCorners)
{
    ComponentMask mask;
    mask.setSize (820, 1218);
    const auto image = snapshot (mask);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (819, 1095), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (410, 1217), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (0, 1217).getAlpha(), 0);   // the rounded corners (16.4 px)
    EXPECT_EQ (image.getPixelAt (819, 1217).getAlpha(), 0);
    bool self = true, children = true;
    // Only the self flag is asserted; whatever is written into children is not checked.
    mask.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

TEST (ToastMessage, CentredBoxFadesInHoldsAndFadesOut)
{
    HostPanel parent (1001, 609);
    ToastMessage toast;
    toast.showToast ("This is a mono track.", parent);
    EXPECT_EQ (toast.getParentComponent(), &parent);
    EXPECT_EQ (toast.getBounds(), parent.getLocalBounds());

    int ticks = 0;
    // The cap of ten ticks stops the loop if the fade-in timer never stops, so a stuck timer fails
    // the count instead of hanging the test.
    while (toast.isTimerRunning (ToastMessage::fadeInTimer) && ticks < 10)
    {
        toast.timerCallback (ToastMessage::fadeInTimer);
        ++ticks;
    }
    EXPECT_EQ (ticks, 5); // 125 ms
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 4000);
    // The toast is painted through snapshot before box is compared, so the check follows a real
    // render at the parent's size.
    snapshot (toast);
    EXPECT_EQ (toast.box, juce::Rectangle<int> (200, 292, 600, 25));

    // Firing the hold timer by hand ends the hold and should start the fade-out timer that the
    // loop below drives.
    toast.timerCallback (ToastMessage::holdTimer);
    ticks = 0;
    while (toast.isTimerRunning (ToastMessage::fadeOutTimer) && ticks < 10)
    {
        toast.timerCallback (ToastMessage::fadeOutTimer);
        ++ticks;
    }
    EXPECT_FALSE (toast.shown);
    EXPECT_TRUE (toast.text.isEmpty());
    EXPECT_TRUE (isBlank (snapshot (toast)));
}

TEST (ToastMessage, ShowingAgainDuringTheFadeOutRestartsCleanly)
{
    HostPanel parent (1001, 609);
    ToastMessage toast;
    toast.showToast ("first", parent);
    for (int i = 0; i < 5; ++i)
        toast.timerCallback (ToastMessage::fadeInTimer);
    toast.timerCallback (ToastMessage::holdTimer);
    toast.timerCallback (ToastMessage::fadeOutTimer);

    // Showing again after one fade-out tick must stop the fade-out and run a full fade-in, so the
    // earlier fade cannot hide the new text.
    toast.showToast ("second", parent);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    int ticks = 0;
    while (toast.isTimerRunning (ToastMessage::fadeInTimer) && ticks < 10)
    {
        toast.timerCallback (ToastMessage::fadeInTimer);
        ++ticks;
    }
    EXPECT_LT (ticks, 10);
    EXPECT_EQ (toast.alpha, 1.0f);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::holdTimer));
    EXPECT_EQ (toast.text, "second");
}
