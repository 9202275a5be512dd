/*
 * Tests three panel controls: the tap pad turning tap times into a knob value, the lamp blinking
 * on timers driven by a polled period, and CrossMovement links that move one slider opposite to
 * another. Each test calls timerCallback with a timer id directly instead of waiting for real
 * time, so every step is deterministic. A knob is reset to 0 before each tap, so a nonzero value
 * afterwards marks a write.
 */
#include "ControlTestSupport.h"

#include "gui/controls/CrossMovement.h"
#include "gui/controls/Lamp.h"
#include "gui/controls/Tapping.h"

using namespace k746test;

TEST (Tapping, AverageIntervalGoesIntoTheKnobInBpmOrMilliseconds)
{
    // Each case gives the tap times in ms and the values written, for example taps 1000, 1400,
    // 2000 give 60000/400 = 150 bpm, then the average of 400 and 600 ms, 500, gives 120.
    struct Case { bool msMode; std::vector<double> taps; std::vector<double> written; };
    const Case cases[] {
        { false, { 1000, 1500, 2000, 2500 }, { 120, 120, 120 } },
        { false, { 1000, 1400, 2000 }, { 150, 120 } },
        { true, { 1000, 1500, 2000, 2500 }, { 500, 500, 500 } },
        { false, { 1000, 1000, 1500 }, { 120 } }, // a tap at the same instant is ignored
    };
    for (const auto& c : cases)
    {
        juce::Slider knob;
        knob.setRange (0.0, 3000.0);
        std::vector<double> written;
        Tapping pad (&knob, c.msMode);
        for (double t : c.taps)
        {
            // Reset without notification so only the pad's own write makes the value nonzero; a
            // written 0 would go uncounted.
            knob.setValue (0.0, juce::dontSendNotification);
            pad.tap (t);
            if (knob.getValue() != 0.0)
                written.push_back (knob.getValue());
        }
        ASSERT_EQ (written.size(), c.written.size());
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_NEAR (written[i], c.written[i], 1e-3);
    }
}

TEST (Tapping, APauseEndsTheSequenceAndTheGlowFades)
{
    juce::Slider knob;
    knob.setRange (0.0, 3000.0);
    Tapping pad (&knob, false);
    pad.tap (1000);
    // After one tap the sequence waits 3500 ms for the next; after the second it waits 1.5 × the
    // 500 ms average = 750.
    EXPECT_EQ (pad.getTimerInterval (Tapping::sequenceTimer), 3500);
    pad.tap (1500);
    EXPECT_EQ (pad.getTimerInterval (Tapping::sequenceTimer), 750); // 1.5 average intervals
    // Firing the sequence timer by hand clears previousTap and intervalCount, so the following tap
    // only starts a new sequence.
    pad.timerCallback (Tapping::sequenceTimer);                      // the pause ran out
    EXPECT_EQ (pad.previousTap, 0.0);
    EXPECT_EQ (pad.intervalCount, 0);
    knob.setValue (0.0);
    pad.tap (9000); // starts a new sequence without writing
    EXPECT_EQ (knob.getValue(), 0.0);

    // The pad starts lit and fades by 0.4 of the distance per 25 ms step.
    Tapping fresh (nullptr, true);
    EXPECT_EQ (fresh.glow.getCurrentValue(), 1.0);
    fresh.timerCallback (Tapping::glowTimer);
    // One glow step from 1.0 toward 0 lands on 1.0 - 0.4 = 0.6.
    EXPECT_NEAR (fresh.glow.getCurrentValue(), 0.6, 1e-6);
    fresh.setSize (109, 90);
    // On 109 × 90 the hit area spans x 16.35 to 92.65 and y 13.5 to 76.5, so the centre hits and
    // the corner misses.
    fresh.setHitRectangle (0.15f, 0.15f, 0.7f, 0.7f);
    EXPECT_TRUE (fresh.hitTest (54, 45));
    EXPECT_FALSE (fresh.hitTest (5, 5));
}

TEST (Lamp, LitForPartOfEachPeriodAndSteadyBelowATenthOfASecond)
{
    // A 1 s period gives 672 ms on and 327 ms off.
    EXPECT_EQ (Lamp::onTimeMs (1.0), 672);
    EXPECT_EQ (Lamp::offTimeMs (1.0), 327);
    EXPECT_EQ (Lamp::onTimeMs (3.0), 1500); // half of the 3 s period
    EXPECT_GE (Lamp::onTimeMs (60.0), 1);  // very long periods never ask for negative times
    EXPECT_GE (Lamp::offTimeMs (60.0), 1);

    float period = 1.0f;
    Lamp lamp ([&] { return period; });
    lamp.timerCallback (Lamp::pollTimer);
    // The first poll starts the on-timer at half the 1 s period; each light timer then schedules
    // the other with onTimeMs or offTimeMs.
    EXPECT_EQ (lamp.getTimerInterval (Lamp::lightOnTimer), 500); // half a period after the poll
    lamp.timerCallback (Lamp::lightOnTimer);
    EXPECT_EQ (lamp.brightness.getTargetValue(), 1000.0);
    EXPECT_EQ (lamp.getTimerInterval (Lamp::lightOffTimer), 672);
    lamp.timerCallback (Lamp::lightOffTimer);
    EXPECT_EQ (lamp.brightness.getTargetValue(), 0.0);
    EXPECT_EQ (lamp.getTimerInterval (Lamp::lightOnTimer), 327);

    // 0.05 s is below a tenth of a second, so both blink timers stop and the lamp is held at full
    // brightness.
    period = 0.05f;
    lamp.timerCallback (Lamp::pollTimer);
    EXPECT_FALSE (lamp.isTimerRunning (Lamp::lightOnTimer));
    EXPECT_FALSE (lamp.isTimerRunning (Lamp::lightOffTimer));
    EXPECT_EQ (lamp.brightness.getTargetValue(), 1000.0);

    // Periods that are not positive numbers are ignored.
    for (float bad : { 0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        period = bad;
        lamp.timerCallback (Lamp::pollTimer);
        // The lamp keeps 0.05f widened to double, the last valid period.
        EXPECT_EQ (lamp.period, (double) 0.05f);
    }

    // Brightness starts at 0 here, so one fade step lands on 400.
    lamp.timerCallback (Lamp::fadeTimer); // 40 of 100 steps toward full light
    EXPECT_NEAR (lamp.brightness.getCurrentValue(), 400.0, 1e-6);
}

namespace
{
// Two sliders, -6 to 6 in steps of 0.1, side by side on a host panel, each linked to the other by
// its own CrossMovement.
struct FaderPair
{
    FaderPair()
    {
        for (auto* s : { &input, &output })
        {
            s->setRange (-6.0, 6.0, 0.1);
            panel.addAndMakeVisible (*s);
        }
        input.setBounds (0, 0, 100, 200);
        output.setBounds (100, 0, 100, 200);
    }

    // Both links see the press, one follow step and the release, so a test can show that the
    // partner's link does not push back.
    void drag (juce::Slider& s, double to, int modifiers)
    {
        ScopedModifiers mods (modifiers);
        inputToOutput.mouseDown (mouseAt (s, { 50, 50 }, modifiers));
        outputToInput.mouseDown (mouseAt (s, { 50, 50 }, modifiers));
        s.setValue (to, juce::dontSendNotification);
        inputToOutput.timerCallback (CrossMovement::followTimer);
        outputToInput.timerCallback (CrossMovement::followTimer);
        inputToOutput.mouseUp (mouseAt (s, { 50, 50 }));
        outputToInput.mouseUp (mouseAt (s, { 50, 50 }));
    }

    HostPanel panel;
    juce::Slider input, output; // both unnamed, as on the panels
    CrossMovement inputToOutput { input, output }, outputToInput { output, input };
};
} // namespace

TEST (CrossMovement, ShiftDragMovesThePartnerTheOtherWay)
{
    FaderPair pair;
    pair.drag (pair.input, 3.0, juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (pair.output.getValue(), -3.0);
    EXPECT_DOUBLE_EQ (pair.input.getValue(), 3.0); // the other link did not push back

    // Shift with Ctrl and a plain drag each leave the partner at -3.
    pair.drag (pair.input, 0.0, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (pair.output.getValue(), -3.0);
    pair.drag (pair.input, 1.0, 0);
    EXPECT_DOUBLE_EQ (pair.output.getValue(), -3.0);

    // A partner at its limit stays there, and the next step continues from the limited value.
    pair.output.setValue (-5.0);
    pair.input.setValue (0.0);
    // Output would go from -5 to -8, but the range stops it at -6, and lastPartner records -6
    // rather than -8.
    pair.drag (pair.input, 3.0, juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (pair.output.getValue(), -6.0);
    EXPECT_DOUBLE_EQ (pair.inputToOutput.lastPartner, -6.0);
}

TEST (CrossMovement, LinksLetGoOfTheirKnobs)
{
    auto input = std::make_unique<juce::Slider>();
    auto output = std::make_unique<juce::Slider>();
    {
        // The link is destroyed while both knobs live; the setValue and mouseDown below must not
        // reach it.
        CrossMovement link (*input, *output);
    }
    // Destroyed before its knobs: they no longer call it.
    input->setValue (1.0);
    juce::MouseEvent e = mouseAt (*input, { 1, 1 });
    input->mouseDown (e);

    CrossMovement link (*input, *output);
    // With its source knob destroyed, a follow step finds the link's source reference empty and
    // does nothing.
    input.reset(); // a knob gone first leaves the link idle
    link.timerCallback (CrossMovement::followTimer);
    EXPECT_EQ (link.source.getComponent(), nullptr);
}
