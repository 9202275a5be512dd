/*
 * Tests LAFs::SliderLAF and MSlider by painting sliders into images and comparing them with frames
 * cut from embedded images, by sending mouse events and timer callbacks straight to the look, and
 * by hit-testing MSlider shapes. Knob builds each slider in a fixed order. Look first, then
 * install, add to a panel, set bounds and geometry, then paint once, which attaches the look.
 * Timers are driven by calling timerCallback with a timer id instead of waiting. ScopedModifiers
 * sets the current modifier keys so the look's own modifier query agrees with each synthetic mouse
 * event.
 */
#include "ControlTestSupport.h"

#include "gui/controls/EmbeddedImages.h"
#include "gui/controls/MSlider.h"
#include "gui/controls/ModifierKeysSource.h"
#include "gui/controls/SliderLAF.h"

using namespace k746test;

namespace
{
// One knob as a panel builds it: look declared before the slider, installed, placed, geometry set,
// and painted once (which hooks the look to the slider).
struct Knob
{
    // style and mode go straight to SliderLAF; inlineText sets inlineValueText, and interval makes
    // the slider stepped.
    Knob (int style, int mode, juce::Rectangle<int> bounds, double minimum = 0.0, double maximum = 1.0,
          double interval = 0.0, int inlineText = 0)
        : laf (style, mode)
    {
        laf.inlineValueText = inlineText;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (minimum, maximum, interval);
        slider.setLookAndFeel (&laf);
        panel.addAndMakeVisible (slider);
        slider.setBounds (bounds);
        // The geometry matches the slider's bounds; the four trailing arguments are 0 in every
        // test here.
        laf.setGeometry ((float) bounds.getWidth(), (float) bounds.getHeight(), 0, 0, 0, 0);
        paint();
    }

    // Removes the look from the slider before the members are destroyed, so the slider never
    // points at a destroyed look.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image paint() { return snapshot (slider); }

    HostPanel panel;
    LAFs::SliderLAF laf;
    MSlider slider;
};

// cutFrames splits an embedded strip into the given number of equal frames; index picks one.
juce::Image frameOf (const char* resource, int frames, int index)
{
    return EmbeddedImages::cutFrames (EmbeddedImages::get (resource), frames)[index];
}
} // namespace

TEST (SliderLAF, ContinuousAndSteppedControlsShowTheFrameOfTheirValue)
{
    // expectedFrame -1 means the control must paint nothing.
    struct Case { int style, mode; double maximum, value; const char* resource; int frames; int expectedFrame; };
    // For continuous and 3-position knobs the frame is the value's share of the range times
    // (frames - 1), rounded: 0.5 on 151 frames gives 75, 0.25 on 3 gives roundf (0.5) = 1. In the
    // mode 2 cases the value itself is the index, and 7 has no frame among 0..6.
    const Case cases[] {
        { 6, 0, 1.0, 0.0, "KNB_main_png", 151, 0 },
        { 6, 0, 1.0, 0.5, "KNB_main_png", 151, 75 },
        { 6, 0, 1.0, 1.0, "KNB_main_png", 151, 150 },
        { 18, 0, 1.0, 0.25, "KNB_tripos_png", 3, 1 },  // roundf (0.5): halves away from zero
        { 18, 0, 1.0, 0.75, "KNB_tripos_png", 3, 2 },  // roundf (1.5)
        { 20, 2, 7.0, 6.0, "ICON_mixrule_png", 7, 6 }, // "SR4.5dB"
        { 20, 2, 7.0, 7.0, "ICON_mixrule_png", 7, -1 }, // no such frame: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + " at " + juce::String (c.value));
        Knob knob (c.style, c.mode, { 0, 0, 217, 190 }, 0.0, c.maximum);
        knob.slider.setValue (c.value, juce::dontSendNotification);
        const auto drawn = knob.paint();
        if (c.expectedFrame < 0)
            EXPECT_TRUE (isBlank (drawn));
        else
            EXPECT_TRUE (sameImage (drawn, expectedDrawing (217, 190, frameOf (c.resource, c.frames, c.expectedFrame), knob.laf.drawArea)));
    }
}

TEST (SliderLAF, DrawAreasFollowEachStyle)
{
    struct Case { int style; juce::Rectangle<int> bounds; juce::Rectangle<float> expected; };
    // Worked centres: fader 0.95 x 130 = 123.5, minus half of 240 gives y 3.5; knob 0.8 x 92.5 =
    // 74, minus half of 151 gives -1.5; decay 0.85 x 155 = 131.75, minus 130 gives 1.75.
    const Case cases[] {
        { 7, { 0, 0, 113, 260 }, { 0.0f, 3.5f, 113.0f, 240.0f } },         // fader: centre at 0.95 x 130
        { 5, { 0, 0, 80, 85 }, { 19.2f, 30.125f, 40.0f, 40.0f } },         // screw head at half size
        { 6, { 0, 0, 151, 185 }, { 0.0f, -1.5f, 151.0f, 151.0f } },        // knob: centre at 0.8 x 92.5
        { 17, { 0, 0, 277, 310 }, { 0.0f, 1.75f, 277.0f, 260.0f } },       // decay: 0.85
        { 18, { 0, 0, 217, 190 }, { 0.0f, 112.1f - 112.0f, 217.0f, 224.0f } }, // plate size: 1.18
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        Knob knob (c.style, 0, c.bounds);
        EXPECT_NEAR (knob.laf.drawArea.getX(), c.expected.getX(), 1e-3);
        EXPECT_NEAR (knob.laf.drawArea.getY(), c.expected.getY(), 1e-3);
        EXPECT_NEAR (knob.laf.drawArea.getWidth(), c.expected.getWidth(), 1e-3);
        EXPECT_NEAR (knob.laf.drawArea.getHeight(), c.expected.getHeight(), 1e-3);
    }

    // Before any geometry nothing is visible; the inert style never draws.
    LAFs::SliderLAF fresh (6, 0);
    // A look that has never received geometry has an empty draw area.
    EXPECT_TRUE (fresh.drawArea.isEmpty());
    // Style 0 paints nothing even with geometry set.
    Knob inert (0, 0, { 0, 0, 100, 100 });
    EXPECT_TRUE (isBlank (inert.paint()));
}

TEST (SliderLAF, SplitImageSelectorsDrawTheLitPartLast)
{
    Knob rhythm (13, 1, { 0, 0, 142, 90 }, 0.0, 3.0, 1.0);
    const auto dotted = EmbeddedImages::cutFrames (EmbeddedImages::get ("BTN_GRN_dotted_png"), 2);
    const auto triplet = EmbeddedImages::cutFrames (EmbeddedImages::get ("BTN_GRN_tripple_png"), 2);
    // The left part spans the first 63.34% of the width and the right part starts at 36.6%, so
    // they overlap and drawing order decides what shows in the middle.
    const juce::Rectangle<float> left (0.0f, 0.0f, 142.0f * 0.6334f, 90.0f), right (142.0f * 0.366f, 0.0f, 142.0f * 0.6334f, 90.0f);

    // Draws first, then second on top, each stretched into its rectangle, as the look is expected
    // to.
    auto composite = [&] (const juce::Image& first, juce::Rectangle<float> a, const juce::Image& second, juce::Rectangle<float> b)
    {
        juce::Image image (juce::Image::ARGB, 142, 90, true);
        juce::Graphics g (image);
        g.drawImage (first, a, juce::RectanglePlacement::stretchToFit);
        g.drawImage (second, b, juce::RectanglePlacement::stretchToFit);
        return image;
    };

    rhythm.slider.setValue (1.0, juce::dontSendNotification);
    // Value 1 lights dotted: its lit frame 1 is drawn after triplet's unlit frame so it sits on
    // top in the overlap. Value 0 draws both unlit, dotted first.
    EXPECT_TRUE (sameImage (rhythm.paint(), composite (triplet[0], right, dotted[1], left)));
    rhythm.slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (rhythm.paint(), composite (dotted[0], left, triplet[0], right)));
    rhythm.slider.setValue (3.0, juce::dontSendNotification);
    // Value 3 selects neither part and nothing is drawn.
    EXPECT_TRUE (isBlank (rhythm.paint()));
}

TEST (SliderLAF, SteppedSelectorClicksStepAndWrap)
{
    // A seven-step selector, 0..6 in steps of 1, with inline value text.
    Knob mixLaw (20, 2, { 0, 0, 126, 38 }, 0.0, 6.0, 1.0, 1);
    struct Case { double from; int button; double expected; };
    // Left click steps up and wraps 6 to 0; right click steps down and wraps 0 to 6.
    const Case cases[] {
        { 6.0, juce::ModifierKeys::leftButtonModifier, 0.0 },
        { 6.0, juce::ModifierKeys::rightButtonModifier, 5.0 },
        { 0.0, juce::ModifierKeys::rightButtonModifier, 6.0 },
        { 3.0, juce::ModifierKeys::leftButtonModifier, 4.0 },
        { 3.0, 0, 3.0 }, // no button: nothing
    };
    for (const auto& c : cases)
    {
        mixLaw.slider.setValue (c.from, juce::dontSendNotification);
        // Holds the same button as the event so the look's modifier query and the event agree.
        ScopedModifiers mods (c.button);
        mixLaw.laf.mouseDown (mouseAt (mixLaw.slider, { 10.0f, 10.0f }, c.button));
        EXPECT_EQ (mixLaw.slider.getValue(), c.expected) << "from " << c.from;
    }
}

TEST (SliderLAF, SplitImageClicksToggleTheirParts)
{
    ScopedModifiers mods (juce::ModifierKeys::leftButtonModifier);
    auto click = [] (Knob& k, float x)
    {
        k.laf.mouseDown (mouseAt (k.slider, { x, 40.0f }, juce::ModifierKeys::leftButtonModifier));
        // The look changes the value asynchronously, so the message loop runs for 20 ms before the
        // value is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // async value changes
        return k.slider.getValue();
    };

    Knob rhythm (13, 1, { 0, 0, 142, 90 }, 0.0, 2.0, 1.0);
    // Left-half clicks toggle dotted on and off; a right-half click selects triplet.
    EXPECT_EQ (click (rhythm, 20.0f), 1.0);  // left half lights dotted
    EXPECT_EQ (click (rhythm, 20.0f), 0.0);  // again: off
    EXPECT_EQ (click (rhythm, 120.0f), 2.0); // right half: triplet

    // A value that arrived from a preset after the toggles were set does not move them.
    Knob fromPreset (13, 1, { 0, 0, 142, 90 }, 0.0, 2.0, 1.0);
    EXPECT_EQ (click (fromPreset, 20.0f), 1.0);
    // The preset sets 2 without notification; the next left click still turns the remembered
    // dotted toggle off, giving 0, and the following one turns it on again.
    fromPreset.slider.setValue (2.0, juce::dontSendNotification);
    EXPECT_EQ (click (fromPreset, 20.0f), 0.0);
    EXPECT_EQ (click (fromPreset, 20.0f), 1.0);

    Knob duckMode (14, 1, { 0, 0, 267, 51 }, 0.0, 3.0, 1.0);
    // Half the width lies in the middle third, giving 2; a click near the right edge then leaves
    // it at 2.
    EXPECT_EQ (click (duckMode, 267.0f * 0.5f), 2.0);  // middle third: KCUD
    EXPECT_EQ (click (duckMode, 267.0f * 0.995f), 2.0); // beyond the third zone: nothing
}

TEST (SliderLAF, FineDragsWithCtrlOrTheRightButton)
{
    Knob knob (6, 0, { 0, 0, 151, 185 });
    {
        const int flags = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
        ScopedModifiers mods (flags);
        // A ctrl left click sets the slider's velocity-drag parameters; the modifiers are restored
        // when the scope ends, before the checks.
        knob.laf.mouseDown (mouseAt (knob.slider, { 75.0f, 75.0f }, flags));
    }
    EXPECT_DOUBLE_EQ (knob.slider.getVelocitySensitivity(), 0.01);
    EXPECT_EQ (knob.slider.getVelocityThreshold(), 0);
    EXPECT_DOUBLE_EQ (knob.slider.getVelocityOffset(), 0.1);
    EXPECT_TRUE (knob.slider.getVelocityModeIsSwappable());
    EXPECT_FALSE (knob.slider.getVelocityBasedMode()); // a plain left drag stays absolute
}

TEST (SliderLAF, ValueLabelFadesInOnHoverAndOutAfterLeaving)
{
    Knob knob (6, 0, { 0, 0, 151, 185 });
    auto* label = knob.laf.valueLabel.getComponent();
    ASSERT_NE (label, nullptr);
    // The hover label starts fully transparent.
    EXPECT_EQ (label->getAlpha(), 0.0f);

    knob.laf.mouseEnter (mouseAt (knob.slider, { 75.0f, 75.0f }));
    EXPECT_TRUE (knob.laf.isTimerRunning (LAFs::SliderLAF::fadeInTimer));
    // Five fade-in ticks raise alpha to 1, and the timer stops itself once there.
    for (int tick = 0; tick < 5; ++tick) // 5 x 25 ms
        knob.laf.timerCallback (LAFs::SliderLAF::fadeInTimer);
    EXPECT_EQ (label->getAlpha(), 1.0f);
    EXPECT_FALSE (knob.laf.isTimerRunning (LAFs::SliderLAF::fadeInTimer));

    // Leaving does not fade at once: a leave-check timer runs first, and its callback starts the
    // fade-out.
    knob.laf.mouseExit (mouseAt (knob.slider, { 200.0f, 75.0f }));
    EXPECT_TRUE (knob.laf.isTimerRunning (LAFs::SliderLAF::leaveCheckTimer));
    knob.laf.timerCallback (LAFs::SliderLAF::leaveCheckTimer);
    EXPECT_TRUE (knob.laf.isTimerRunning (LAFs::SliderLAF::fadeOutTimer));
    int ticks = 0;
    // At most 20 ticks, so a fade-out timer that never stops cannot hang the test.
    while (knob.laf.isTimerRunning (LAFs::SliderLAF::fadeOutTimer) && ticks < 20)
    {
        knob.laf.timerCallback (LAFs::SliderLAF::fadeOutTimer);
        ++ticks;
    }
    EXPECT_EQ (label->getAlpha(), 0.0f);
    EXPECT_LE (ticks, 11); // about half a second at 50 ms
}

TEST (SliderLAF, ValueLabelTakesTypingOnlyWhileVisibleAndTheControlAllowsIt)
{
    Knob knob (6, 0, { 0, 0, 151, 185 });
    auto* label = knob.laf.valueLabel.getComponent();
    ASSERT_NE (label, nullptr);

    knob.laf.timerCallback (LAFs::SliderLAF::fadeInTimer); // alpha 0 -> 0.2, editability from 0
    EXPECT_FALSE (label->isEditableOnSingleClick());
    // A second tick makes the label editable on single click; it is never editable on double
    // click.
    knob.laf.timerCallback (LAFs::SliderLAF::fadeInTimer);
    EXPECT_TRUE (label->isEditableOnSingleClick());
    EXPECT_FALSE (label->isEditableOnDoubleClick());

    // A locked (disabled) knob takes no typing, visible or not.
    knob.slider.setEnabled (false);
    // Editability is checked after a further fade-in tick, which leaves the disabled knob's label
    // read-only.
    knob.laf.timerCallback (LAFs::SliderLAF::fadeInTimer);
    EXPECT_FALSE (label->isEditableOnSingleClick());

    // A selector whose box the panel made read-only stays read-only when the look hooks itself.
    LAFs::SliderLAF plateLook (18, 0);
    MSlider plate;
    HostPanel panel;
    plate.setTextBoxIsEditable (false);
    plate.setLookAndFeel (&plateLook);
    panel.addAndMakeVisible (plate);
    plate.setBounds (0, 0, 217, 190);
    plateLook.setGeometry (217, 190, 0, 0, 0, 0);
    snapshot (plate);
    // Attaching the look keeps the slider's read-only text box.
    EXPECT_FALSE (plate.isTextBoxEditable());
    plateLook.timerCallback (LAFs::SliderLAF::fadeInTimer);
    plateLook.timerCallback (LAFs::SliderLAF::fadeInTimer);
    EXPECT_FALSE (plateLook.valueLabel->isEditableOnSingleClick());
    plate.setLookAndFeel (nullptr);
}

TEST (SliderLAF, ValueBarsShowTheirValueInYellowUnlessBeingTyped)
{
    // A value bar over -50..-10 in 0.1 steps, with its value drawn inline.
    Knob noise (2, 0, { 0, 0, 116, 38 }, -50.0, -10.0, 0.1, 1);
    noise.slider.setValue (-20.0, juce::dontSendNotification);
    // Counts strongly yellow pixels (red and green above 200, blue below 90) in columns x0 up to
    // x1.
    auto countYellow = [] (const juce::Image& image, int x0, int x1)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                n += (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 90) ? 1 : 0;
            }
        return n;
    };
    const auto drawn = noise.paint();
    // The value text appears in the right part of the bar, none in the left 50 columns.
    EXPECT_GT (countYellow (drawn, 58, 116), 20);
    EXPECT_EQ (countYellow (drawn, 0, 50), 0);
    EXPECT_FALSE (noise.laf.valueLabel->isVisible()); // the inline bar has no hover label

    // A double click opens the editor; the bar's own text then disappears.
    noise.laf.mouseDoubleClick (mouseAt (noise.slider, { 80.0f, 19.0f }));
    ASSERT_TRUE (noise.laf.valueLabel->isBeingEdited());
    EXPECT_EQ (countYellow (noise.paint(), 58, 116), 0);
    // hideEditor (true) discards the typed text and the label is hidden again.
    noise.laf.valueLabel->hideEditor (true);
    EXPECT_FALSE (noise.laf.valueLabel->isVisible());
}

TEST (SliderLAF, ReattachingAfterAResizeAndKeysPassThrough)
{
    Knob knob (6, 0, { 0, 0, 151, 185 });
    // New bounds and geometry mark the look for reattaching; the next paint reattaches it and the
    // draw area follows the new width of 75.
    knob.slider.setBounds (0, 0, 75, 92);
    knob.laf.setGeometry (75, 92, 0, 0, 0, 0);
    EXPECT_TRUE (knob.laf.needsAttach);
    knob.paint();
    EXPECT_FALSE (knob.laf.needsAttach);
    EXPECT_EQ (knob.laf.attachedSlider.getComponent(), &knob.slider);
    EXPECT_NEAR (knob.laf.drawArea.getWidth(), 75.0f, 1e-4);

    // With shift reported by the query, keyPressed returns false so the key passes on, and
    // currentModifiers takes the shift state; both are reset afterwards for later tests.
    ModifierKeysSource::setQuery ([] { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); });
    EXPECT_FALSE (knob.laf.keyPressed (juce::KeyPress ('a'), &knob.slider));
    EXPECT_TRUE (juce::ModifierKeys::currentModifiers.isShiftDown());
    ModifierKeysSource::setQuery (nullptr);
    juce::ModifierKeys::currentModifiers = {};
}

TEST (MSlider, HitShapesFollowTheDrawnControl)
{
    MSlider knob;
    knob.setBounds (0, 0, 151, 185);
    knob.hitMode = MSlider::circle;
    knob.hitCentreX = 1.0f;
    knob.hitCentreY = 0.816f;
    knob.hitRadius = 1.0f;
    // In circle mode the centre hits, the top corners miss, and the value strip at the bottom hits
    // from x 20 but not at x 5.
    EXPECT_TRUE (knob.hitTest (75, 75));   // centre
    EXPECT_FALSE (knob.hitTest (2, 2));    // corner outside the circle
    EXPECT_FALSE (knob.hitTest (148, 2));
    EXPECT_TRUE (knob.hitTest (20, 180));  // the value strip at the bottom
    EXPECT_FALSE (knob.hitTest (5, 180));  // left of the strip

    MSlider fader;
    fader.setBounds (0, 0, 113, 260);
    fader.hitMode = MSlider::curve;
    fader.curveMirrored = 0.0f; // bulges right
    fader.curveStroke = 0.55f;
    EXPECT_TRUE (fader.hitTest (75, 104));  // on the arc at mid height
    EXPECT_FALSE (fader.hitTest (2, 104));  // inside the bow, beside the band
    EXPECT_TRUE (fader.hitTest (56, 250));  // value strip

    MSlider selector;
    selector.setBounds (0, 0, 100, 100);
    selector.hitMode = MSlider::rectangle;
    // The default hitRect excludes the centre; with { 0.1, 0.15, 0.8, 0.7 } the point 10, 15 is
    // its top-left corner and hits, while x 90 lies on its right edge (0.1 + 0.8) and misses.
    EXPECT_FALSE (selector.hitTest (50, 50)); // default rectangle lies outside
    selector.hitRect = { 0.1f, 0.15f, 0.8f, 0.7f };
    EXPECT_TRUE (selector.hitTest (10, 15));
    EXPECT_FALSE (selector.hitTest (90, 50));
}
