/*
 * Drives each display widget by calling its timer callbacks by hand instead of waiting for real
 * timers, then checks the state it exposes and, through the snapshot helpers, what it paints. The
 * ring maps a value source onto one frame of an embedded strip, and the star field steps through
 * frames that are decoded in the background with no source at all. The pending-image test shows
 * that requests for the same strip share one decode and one image. The meter and label tests run
 * hold, fall and fade behaviour tick by tick, so each count in them is a number of callbacks.
 */
#include "ControlTestSupport.h"

#include "gui/controls/EmbeddedImages.h"
#include "gui/controls/ExtraComponent.h"
#include "gui/controls/IOMeter.h"
#include "gui/controls/LabelComponent.h"

#include <chrono>
#include <thread>
#include <vector>

using namespace k746test;

TEST (ExtraComponent, RingFrameFollowsTheValueAndNeverLeavesTheStrip)
{
    // The lambda captures value by reference, so setting it before each timerCallback changes what
    // the ring reads on that tick.
    float value = 0.0f;
    ExtraComponent ring (ExtraComponent::redRing, [&] { return value; });
    ring.setSize (251, 238);
    // These reference frames are cut from the same strip as the ring's own, so a drawing can be
    // compared with frames[c.frame]; with 151 frames the value 0.5 lands on frame 75 and 1.0 on
    // the last one, 150.
    const auto frames = EmbeddedImages::cutFrames (EmbeddedImages::get ("CIRC_RED_BIG_png"), 151);

    struct Case { float value; int frame; };
    // A frame of -1 means no frame: a value below 0, above 1 or NaN is not clamped to an end of
    // the strip.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.5f, 75 }, Case { 1.0f, 150 }, Case { -0.5f, -1 },
                           Case { 2.0f, -1 }, Case { std::numeric_limits<float>::quiet_NaN(), -1 } })
    {
        value = c.value;
        ring.timerCallback (0);
        EXPECT_EQ (ring.frameIndex(), c.frame) << c.value;
        const auto drawn = snapshot (ring);
        // A negative index has to leave the component blank rather than paint the nearest frame.
        if (c.frame < 0)
            EXPECT_TRUE (isBlank (drawn));
        else
            EXPECT_TRUE (sameImage (drawn, expectedDrawing (251, 238, frames[c.frame], { 0, 0, 251, 238 })));
    }
}

TEST (ExtraComponent, StarFieldRunsThroughAllItsFramesWithoutASource)
{
    ExtraComponent stars (ExtraComponent::starField, nullptr);
    EXPECT_EQ (stars.frameCount, 200);
    // Pumps the message loop in 20 ms slices, for about 30 s at most, until all 200 decoded frames
    // have arrived.
    for (int wait = 0; wait < 1500 && stars.frames.size() != 200; ++wait) // decoded in the background
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (stars.frames.size(), 200);
    std::set<int> seen;
    // 202 ticks is more than one full pass, so 200 distinct indices with the lowest at 0 show that
    // every frame was reached.
    for (int tick = 0; tick < 202; ++tick)
    {
        stars.timerCallback (0);
        seen.insert (stars.frameIndex());
    }
    EXPECT_EQ (seen.size(), 200u);
    EXPECT_EQ (*seen.begin(), 0);
}

// A host restoring a session opens several editors at once: each star field asks for the strip
// before any decode has finished. They share one decode (all ready at the same moment) and one
// image, whichever of them closed meanwhile; once it is in the image cache it comes from there.
TEST (PendingImage, RequestsOfAStripBeingDecodedShareOneDecodeAndOneImage)
{
    // Drops unused cached images first, so that the first request really starts a decode instead
    // of finding the strip in the cache.
    juce::ImageCache::releaseUnusedImages();
    EmbeddedImages::decodeInBackground ("STARS_png"); // an editor closed at once
    std::vector<EmbeddedImages::PendingImage> pending;
    for (int i = 0; i < 4; ++i)
        pending.push_back (EmbeddedImages::decodeInBackground ("STARS_png"));
    // Dropping one request before the strip is ready must not cancel the decode the others share.
    pending[0] = {}; // and one closed before the strip arrived

    for (int wait = 0; wait < 30000 && ! pending[1].isReady(); ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_TRUE (pending[1].isReady());
    EXPECT_TRUE (pending[2].isReady());
    EXPECT_TRUE (pending[3].isReady());

    const auto strip = pending[1].take();
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 368, 78200));
    // An equal pixel-data pointer means that both requests got one shared image, not copies of it.
    for (auto* other : { &pending[2], &pending[3] })
        EXPECT_EQ (other->take().getPixelData(), strip.getPixelData());

    // The strip is now in the image cache, so a new request is ready at once without waiting.
    auto later = EmbeddedImages::decodeInBackground ("STARS_png");
    ASSERT_TRUE (later.isReady());
    EXPECT_EQ (later.take().getPixelData(), strip.getPixelData());
}

TEST (IOMeter, LevelsRiseAtOnceHoldAndFallSlowly)
{
    float level = -20.0f, peak = -30.0f;
    IOMeter meter ([&] { return level; }, [&] { return peak; }, [&] { return level; }, [&] { return peak; });
    meter.displayMode = 1;

    meter.timerCallback (IOMeter::pollTimer);
    // A level of -20 dB is shown as -17 dB: in display mode 1 the level reading has 3 dB added.
    EXPECT_FLOAT_EQ (meter.shownInput(), -17.0f);
    level = -6.0f;
    meter.timerCallback (IOMeter::pollTimer);
    EXPECT_FLOAT_EQ (meter.shownInput(), -3.0f); // 3 dB added, at once

    level = -20.0f;
    for (int tick = 0; tick < 19; ++tick) // within the 1000 ms hold
        meter.timerCallback (IOMeter::pollTimer);
    EXPECT_FLOAT_EQ (meter.shownInput(), -3.0f);

    // Poll ticks alone never end the hold; once the hold timer fires, each poll lets the reading
    // fall toward the current -17 dB.
    meter.timerCallback (IOMeter::inputHoldTimer);
    int ticks = 0;
    while (meter.shownInput() > -17.0f && ticks < 30)
    {
        meter.timerCallback (IOMeter::pollTimer);
        ++ticks;
    }
    // The reading falls 14 dB, from -3 to -17, in exactly 11 polls and stops at the target instead
    // of going below it.
    EXPECT_EQ (ticks, 11);
    EXPECT_FLOAT_EQ (meter.shownInput(), -17.0f);
}

TEST (IOMeter, ReadoutsAreClampedAndPeaksShowUnsmoothed)
{
    float level = -80.0f, peak = 20.0f;
    IOMeter meter ([&] { return level; }, [&] { return peak; }, [&] { return level; }, [&] { return peak; });
    meter.displayMode = 1;
    meter.timerCallback (IOMeter::pollTimer);
    // -80 dB, even with 3 dB added, is below the bottom of the range and is shown as -60.
    EXPECT_FLOAT_EQ (meter.shownInput(), -60.0f);
    level = 10.0f;
    meter.timerCallback (IOMeter::pollTimer);
    // 10 dB plus 3 dB is above the top of the range, so 12 is shown.
    EXPECT_FLOAT_EQ (meter.shownOutput(), 12.0f);

    meter.displayMode = 0;
    // Changing the mode with no new poll switches to the peak already read: 20 dB, clamped to 12.
    EXPECT_FLOAT_EQ (meter.shownInput(), 12.0f);
    peak = -0.5f;
    meter.timerCallback (IOMeter::pollTimer);
    // A peak is shown as it is read, with no 3 dB added and no smoothing.
    EXPECT_FLOAT_EQ (meter.shownInput(), -0.5f);

    // Red from a peak of 0.0 up.
    auto redPixels = [&]
    {
        meter.setSize (300, 35);
        const auto image = snapshot (meter);
        int n = 0;
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Counts opaque, strongly red pixels in the leftmost 120 columns.
                n += (c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 60) ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ (redPixels(), 0);
    peak = 0.0f;
    meter.timerCallback (IOMeter::pollTimer);
    EXPECT_GT (redPixels(), 10);
}

TEST (LabelComponent, FadesInHoldsAndFadesOutOnlyWhenAsked)
{
    int polls = 0;
    // The source counts its calls, so the test can see that the label polls even while it is
    // invisible.
    LabelComponent label ([&] { ++polls; return juce::String ("120.0 bpm"); });
    label.setSize (130, 35);
    label.timerCallback (LabelComponent::pollTimer);
    EXPECT_EQ (label.text, "120.0 bpm");
    EXPECT_EQ (label.getAlpha(), 0.0f); // never asked: stays invisible but keeps polling
    EXPECT_EQ (polls, 1);

    label.fadeIn();
    for (int tick = 0; tick < 4; ++tick)
        label.timerCallback (LabelComponent::fadeInTimer);
    label.timerCallback (LabelComponent::pollTimer);
    EXPECT_EQ (label.getAlpha(), 1.0f);
    // Reaching full alpha starts the hold timer; when that timer fires, the fade-out begins.
    EXPECT_TRUE (label.isTimerRunning (LabelComponent::holdTimer));

    label.timerCallback (LabelComponent::holdTimer);
    for (int tick = 0; tick < 5; ++tick)
        label.timerCallback (LabelComponent::fadeOutTimer);
    label.fadeIn(); // shown again mid-fade: back in from where it is
    // Fading in again stops the fade-out timer, so the two fades never run at once.
    EXPECT_FALSE (label.isTimerRunning (LabelComponent::fadeOutTimer));
    label.timerCallback (LabelComponent::fadeInTimer);
    // 0.75 shows that the fade-in resumed from the partly faded alpha rather than starting again
    // from 0.
    EXPECT_NEAR (label.alpha, 0.75f, 1e-5);
}
