/*
 * Builds the delay and reverb panels in a host component over a test processor and checks that
 * layout, widgets, readouts, locks, masks and click targets follow the processor's parameters, and
 * the reverse. PanelFixture owns a processor, a host and one panel, sizes the panel, and paints it
 * once before any check. Most tests change a parameter through the fixture, then either call a
 * panel's timerCallback directly with its timer id or run the message loop, so that queued updates
 * land before widget state is read. Panels are sized either 410 x 609 or at the 820 x 1218 design
 * canvas, and the expected rectangles depend on which.
 */
#include "ControlTestSupport.h"
#include "ProcessorTestSupport.h"

#include "gui/controls/EmbeddedImages.h"
#include "gui/editor/K742GUI.h"
#include "gui/editor/K745GUI.h"

#include <thread>

using namespace k746test;

namespace
{
// A panel at the size it has in the editor's default size (half the design canvas), or at the
// design size itself.
template <typename Panel>
struct PanelFixture
{
    // The defaults give the half-size panel. The processor is built in the initializer list and
    // the panel only in the body, because the panel's constructor takes the processor. Members are
    // destroyed in reverse order, so the panel goes before the host and the processor.
    explicit PanelFixture (bool mono = false, int w = 410, int h = 609) : processor (mono)
    {
        panel = std::make_unique<Panel> (*processor);
        host.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, w, h);
        snapshot (*panel); // the first paint hooks every look to its control
    }

    ProcessorFixture processor;
    // 1001 wide is enough for two 410-wide panels side by side, as the threaded test places them.
    HostPanel host { 1001, 609 };
    std::unique_ptr<Panel> panel;
};
} // namespace

// A second thread sets six parameters through the host-notifying path in a tight loop. Meanwhile
// this thread builds, paints, drives and destroys both panels four times. The test passes if
// nothing crashes or hangs while parameter changes race with panel construction and destruction.
TEST (ModulePanels, BuiltAndDestroyedRepeatedlyWhileParametersChangeElsewhere)
{
    ProcessorFixture processor;
    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        // The fixed seed makes the sequence of automated values the same on every run.
        juce::Random random (7);
        // running is atomic so that this loop sees the store made on the test thread; the inner
        // loop always finishes its six ids before the flag is read again.
        while (running)
            for (const auto& id : { ParamIds::regen, ParamIds::bbdRhythm, ParamIds::revLpf, ParamIds::revHpf, ParamIds::bbdPower, ParamIds::revSubDiv })
                processor->parameterTree.getParameter (id)->setValueNotifyingHost (random.nextFloat());
    });

    // Each round uses a fresh host holding both panels, the delay at x 0 and the reverb at x 410,
    // so every round goes through construction, first paint and destruction again.
    for (int round = 0; round < 4; ++round)
    {
        HostPanel host (1001, 609);
        auto delay = std::make_unique<K742GUI> (*processor);
        auto reverb = std::make_unique<K745GUI> (*processor);
        host.addAndMakeVisible (*delay);
        host.addAndMakeVisible (*reverb);
        delay->setBounds (0, 0, 410, 609);
        reverb->setBounds (410, 0, 410, 609);
        snapshot (host);
        // Lets the asynchronous updates that the automation thread has posted reach the panels
        // while they still exist.
        runMessageLoop (20);
        // The timer callbacks are called directly with their ids rather than waiting for real
        // timers, so each round runs the poll and watch paths at least once.
        delay->timerCallback (ModulePanel::pollTimer);
        reverb->timerCallback (ModulePanel::watchTimer);
    }
    // The thread is stopped and joined before the processor fixture goes out of scope, since the
    // thread's lambda uses that processor.
    running = false;
    automation.join();
    runMessageLoop (20); // updates posted by the automation thread find no panel
}

TEST (ModulePanels, RectanglesScaleWithThePanel)
{
    // At the design size, each rectangle is the one laid out on the design canvas.
    PanelFixture<K742GUI> design (false, 820, 1218);
    EXPECT_EQ (design.panel->clockRateKnob.getBounds(), juce::Rectangle<int> (69, 205, 151, 185));
    EXPECT_EQ (design.panel->regenButtons[5]->getBounds(), juce::Rectangle<int> (397, 334, 39, 35));
    EXPECT_EQ (design.panel->powerMask.getBounds(), juce::Rectangle<int> (16, 115, 789, 1086));

    // At 410 x 609, each design rectangle is halved and rounded down: 69, 205, 151, 185 become 34,
    // 102, 75, 92, and the 39-wide regen button becomes 19.
    PanelFixture<K742GUI> half;
    EXPECT_EQ (half.panel->clockRateKnob.getBounds(), juce::Rectangle<int> (34, 102, 75, 92));
    EXPECT_EQ (half.panel->outputFader.getBounds(), juce::Rectangle<int> (336, 467, 56, 130));
    EXPECT_EQ (half.panel->regenButtons[5]->getWidth(), 19);

    // The reverb panel's knobs stand on a canvas shifted by 824.
    PanelFixture<K745GUI> reverb (false, 820, 1218);
    EXPECT_EQ (reverb.panel->preDelayKnob.getBounds(), juce::Rectangle<int> (63, 205, 151, 185));
    EXPECT_EQ (reverb.panel->noteBox.getBounds(), juce::Rectangle<int> (336, 210, 90, 37));
    EXPECT_EQ (reverb.panel->plateButtons[1]->getBounds(), juce::Rectangle<int> (123, 607, 40, 40));
}

TEST (ModulePanels, WidgetsAndParametersFollowEachOther)
{
    PanelFixture<K742GUI> delay;
    PanelFixture<K745GUI> reverb;
    // Each case names a slider, the processor it writes, the parameter id it is bound to, the
    // mirror slot the processor keeps for that parameter, and a value; half of that value is then
    // used for the reverse direction.
    struct Case { juce::Slider* slider; PluginProcessor* processor; const char* id; Param mirror; double value; };
    const Case cases[] {
        { &delay.panel->regenKnob, &*delay.processor, "tb_k746_k742regen_sldr", Param::regen, 4.5 },
        { &delay.panel->hpfFader, &*delay.processor, "tb_k746_k742hpf_sldr", Param::bbdHpf, 200.0 },
        { &delay.panel->mixKnob, &*delay.processor, "tb_k746_k742mix_sldr", Param::bbdMix, 42.0 },
        { &reverb.panel->decayKnob, &*reverb.processor, "tb_k746_k745decay_sldr", Param::decay, 3.0 },
        { &reverb.panel->dampingKnob, &*reverb.processor, "tb_k746_k745damping_sldr", Param::damping, 2500.0 },
        { &reverb.panel->outputFader, &*reverb.processor, "tb_k746_k745output_sldr", Param::revOutput, -2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // A synchronous notification makes the slider's listener write the parameter before the
        // following checks read it.
        c.slider->setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (parameterValue (*c.processor, c.id), c.value, 0.01);
        // The mirror must follow as well as the tree value, so both views of the parameter agree
        // after a widget move.
        EXPECT_NEAR (c.processor->getMirror (c.mirror), c.value, 0.01);

        auto* parameter = c.processor->parameterTree.getParameter (c.id);
        // The host's direction: half the value is written in normalised form, and the slider must
        // follow. The looser 0.02 tolerance leaves room for the float round trip through
        // convertTo0to1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (c.value * 0.5)));
        EXPECT_NEAR (c.slider->getValue(), c.value * 0.5, 0.02);
    }

    // Switches and the note box too.
    delay.processor.set (ParamIds::bbdPower, 0.0f);
    // Switching power off through the parameter must clear the toggle.
    EXPECT_FALSE (delay.panel->powerToggle.getToggleState());
    delay.panel->phaseToggle.setToggleState (true, juce::sendNotificationSync);
    // A toggle click must reach the processor's mirror as 1.
    EXPECT_EQ (delay.processor->getMirror (Param::bbdPhase), 1.0f);
    delay.processor.set (ParamIds::bbdSubDiv, 4.0f);
    // Sub-division value 4 selects item index 4, so choice values and item indices line up one to
    // one.
    EXPECT_EQ (delay.panel->noteBox.getSelectedItemIndex(), 4);
}

TEST (ModulePanels, DelayLockFollowsTheHostTempoToTheNearestStep)
{
    PanelFixture<K742GUI> f;
    auto& panel = *f.panel;

    // Before the host has given a tempo the locked knob rests at its minimum.
    f.processor.set (ParamIds::bbdLockToDaw, 1.0f);
    // Lock changes reach the knob through the message loop, so the loop runs before the enabled
    // state is read.
    runMessageLoop();
    EXPECT_FALSE (panel.clockRateKnob.isEnabled());
    EXPECT_DOUBLE_EQ (panel.clockRateKnob.getValue(), 20.0);
    // A poll while hostBpm is still unset must leave the knob at its minimum of 20.
    panel.timerCallback (ModulePanel::pollTimer);
    runMessageLoop();
    EXPECT_DOUBLE_EQ (panel.clockRateKnob.getValue(), 20.0);

    // A tempo between steps, so the check below shows that the knob takes the parameter's stepped
    // value and not the raw tempo.
    f.processor->hostBpm = 120.37;
    panel.timerCallback (ModulePanel::pollTimer);
    runMessageLoop();
    EXPECT_NEAR (panel.clockRateKnob.getValue(), 120.4, 1e-4); // the float parameter's nearest step
    EXPECT_NEAR (parameterValue (*f.processor, ParamIds::clockRate), 120.4f, 1e-3);

    // Unlocking is visible without running the loop: the knob is enabled again and its alpha is
    // back to fully opaque.
    f.processor.set (ParamIds::bbdLockToDaw, 0.0f);
    EXPECT_TRUE (panel.clockRateKnob.isEnabled());
    EXPECT_EQ (panel.clockRateKnob.getAlpha(), 1.0f);
}

TEST (ModulePanels, ClockReadoutInBeatsOrMilliseconds)
{
    PanelFixture<K742GUI> f;
    // At 120 bpm one beat is 60000 / 120 = 500 ms, which is the millisecond text expected after
    // the toggle.
    f.processor->effectiveClockRate = 120.0f;
    EXPECT_EQ (f.panel->clockRateLabelText(), "120.0 bpm"); // no setting: BPM
    f.panel->clockUnitToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (f.panel->clockRateLabelText(), "500.0 ms");
    // Changing the unit must flag the host for notification and store the unit as an extra value,
    // not as a parameter.
    EXPECT_TRUE (f.processor->hostNotifyPending.load());
    EXPECT_TRUE ((bool) f.processor->getExtraValue (Ids::clockRateUnit, Ids::extraType));
    EXPECT_FLOAT_EQ (f.panel->lampPeriod(), 0.5f); // 60 / 120 BPM on the knob
}

namespace
{
// A readout at its design box (130 x 35) draws its whole text, with no ellipsis, inside the box, at
// the design font height; it is narrowed only when the text would not fit, and only so far.
void expectWholeText (LabelComponent& readout, const juce::String& where)
{
    // The glyph, scale and ink checks below assume the 130 x 35 design box, so any other size
    // stops the helper at once.
    ASSERT_EQ (readout.getWidth(), 130);
    ASSERT_EQ (readout.getHeight(), 35);
    juce::Image image (juce::Image::ARGB, 130, 35, true);
    // The recorder keeps every glyph drawn with its font and can report the bounds of the drawn
    // ink.
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        readout.paint (g);
    }

    // The natural font is 0.85 of the box height, 29.75 px.
    const juce::Font natural (35.0f * 0.85f);
    std::vector<int> drawn;
    for (const auto& d : recorder.drawn)
        drawn.push_back (d.glyph);
    // The drawn glyphs must be exactly those of the whole text at the natural font, so an ellipsis
    // or a dropped character fails here.
    EXPECT_EQ (drawn, glyphsOf (natural, readout.text)) << where;
    ASSERT_FALSE (recorder.drawn.empty()) << where;
    const auto font = recorder.drawn.front().font;
    EXPECT_FLOAT_EQ (font.getHeight(), natural.getHeight()) << where;
    // The horizontal scale is min (1, 130 / natural width): a text 260 px wide at the natural
    // height must be drawn at 0.5, while a text that fits keeps 1.
    EXPECT_NEAR (font.getHorizontalScale(), juce::jmin (1.0f, 130.0f / natural.getStringWidthFloat (readout.text)), 1e-4f) << where;
    const auto ink = recorder.inkBounds();
    // Both ink edges must stay inside the box, so nothing is clipped on either side.
    EXPECT_GE (ink.getX(), 0.0f) << where;
    EXPECT_LE (ink.getRight(), 130.0f) << where;
}
} // namespace

TEST (ModulePanels, ReadoutsShowTheirWholeTextOverTheirRanges)
{
    PanelFixture<K742GUI> delay (false, 820, 1218);
    PanelFixture<K745GUI> reverb (false, 820, 1218);

    // Knob rate, note value (index into 1/1 .. 1/64) and rhythm (straight, dotted, triplet) give
    // the effective clock: from 20 x 1/4 x 2/3 to 3000 x 16 x 3/2 beats per minute.
    struct ClockCase { float knob, note, rhythm; bool ms; const char* text; };
    // Each row gives knob, note index, rhythm index and unit, with the text expected. For example,
    // {20, 0, 1} is 20 x 1/4 x 2/3 = 3.33 bpm, shown as 3.3; in milliseconds 60000 / 3.33 = 18000.
    const ClockCase clockCases[] {
        { 120.0f, 2.0f, 0.0f, false, "120.0 bpm" },    { 120.0f, 2.0f, 0.0f, true, "500.0 ms" },
        { 20.0f, 2.0f, 0.0f, false, "20.0 bpm" },      { 20.0f, 2.0f, 0.0f, true, "3000.0 ms" },
        { 3000.0f, 2.0f, 0.0f, false, "3000.0 bpm" },  { 3000.0f, 2.0f, 0.0f, true, "20.0 ms" },
        { 20.0f, 0.0f, 1.0f, false, "3.3 bpm" },       { 20.0f, 0.0f, 1.0f, true, "18000.0 ms" },
        { 3000.0f, 6.0f, 2.0f, false, "72000.0 bpm" }, { 3000.0f, 6.0f, 2.0f, true, "0.8 ms" },
    };
    // The pre-delay: from 0 to 1000 ms x 4 (a whole note) x 3/2 (dotted).
    struct PreDelayCase { float knob, note, rhythm; const char* text; };
    // Here note index 0 multiplies by 4 and index 2 by 1: 1000 x 4 x 3/2 = 6000 ms.
    const PreDelayCase preDelayCases[] {
        { 100.0f, 2.0f, 0.0f, "100.0 ms" }, { 0.0f, 2.0f, 0.0f, "0.0 ms" }, { 1000.0f, 0.0f, 1.0f, "6000.0 ms" },
    };

    // The editor's face, and the system's default face that the contact sheet draws with.
    const auto editorFace = juce::Typeface::createSystemTypefaceFor (EmbeddedImages::faceData(), EmbeddedImages::faceSize());
    for (const auto& face : { editorFace, juce::Typeface::Ptr() })
    {
        // The default face is changed only for the scope of one pass, so every case is checked
        // once under each face.
        ScopedDefaultFace defaultFace (face);
        const juce::String faceName = face != nullptr ? " (editor face)" : " (system face)";
        for (const auto& c : clockCases)
        {
            delay.processor.set (ParamIds::clockRate, c.knob);
            delay.processor.set (ParamIds::bbdSubDiv, c.note);
            delay.processor.set (ParamIds::bbdRhythm, c.rhythm);
            // The unit is set and the label's poll timer is called directly, so the label's text
            // is up to date before it is read.
            delay.panel->clockUnitToggle.setToggleState (c.ms, juce::sendNotificationSync);
            delay.panel->clockLabel.timerCallback (LabelComponent::pollTimer);
            // The exact text is asserted first, so the fit check that follows measures the
            // expected string.
            ASSERT_EQ (delay.panel->clockLabel.text, c.text);
            expectWholeText (delay.panel->clockLabel, c.text + faceName);
        }
        for (const auto& c : preDelayCases)
        {
            reverb.processor.set (ParamIds::preDelay, c.knob);
            reverb.processor.set (ParamIds::revSubDiv, c.note);
            reverb.processor.set (ParamIds::revRhythm, c.rhythm);
            reverb.panel->preDelayLabel.timerCallback (LabelComponent::pollTimer);
            ASSERT_EQ (reverb.panel->preDelayLabel.text, c.text);
            expectWholeText (reverb.panel->preDelayLabel, c.text + faceName);
        }
    }
}

TEST (ModulePanels, NoteCaptionsCarryTheRhythm)
{
    PanelFixture<K742GUI> f;
    auto& box = f.panel->noteBox;
    struct Case { float rhythm; const char* suffix; };
    // Rhythm 0 comes last, so the test also checks that the suffix is removed again.
    for (const auto& c : { Case { 1.0f, " D" }, Case { 2.0f, " T" }, Case { 0.0f, "" } })
    {
        f.processor.set (ParamIds::bbdRhythm, c.rhythm);
        // The captions are rebuilt through the message loop after the rhythm changes.
        runMessageLoop();
        EXPECT_EQ (box.getItemText (0), juce::String ("1/1") + c.suffix);
        EXPECT_EQ (box.getItemText (6), juce::String ("1/64") + c.suffix);
        EXPECT_EQ (box.getText(), juce::String ("1/4") + c.suffix); // the closed box shows it at once
    }
}

TEST (ModulePanels, ClickTargetsSetWholeValues)
{
    PanelFixture<K742GUI> delay;
    // Button j must set regen to exactly j, both on the knob and in the parameter.
    for (int j : { 0, 3, 10 })
    {
        delay.panel->regenButtons[j]->triggerClick();
        runMessageLoop();
        EXPECT_DOUBLE_EQ (delay.panel->regenKnob.getValue(), (double) j);
        EXPECT_FLOAT_EQ (parameterValue (*delay.processor, ParamIds::regen), (float) j);
    }

    PanelFixture<K745GUI> reverb;
    // The plate buttons are clicked in descending order, so each click changes the value and the
    // assertion cannot pass on a leftover value.
    for (int i : { 2, 1, 0 })
    {
        reverb.panel->plateButtons[i]->triggerClick();
        runMessageLoop();
        EXPECT_FLOAT_EQ (parameterValue (*reverb.processor, ParamIds::plateSize), (float) i);
    }
    // The plate size is set only through its buttons, never by typing into the knob's text box.
    EXPECT_FALSE (reverb.panel->plateSizeKnob.isTextBoxEditable());
}

TEST (ModulePanels, ReverbFiltersKeepAHundredHertzApart)
{
    PanelFixture<K745GUI> f;
    auto& panel = *f.panel;
    struct Case { double hpf, lpf; bool moveHpf; double to, expectedHpf, expectedLpf; };
    // Each case sets both filters, moves one fader, and gives the two values expected afterwards.
    const Case cases[] {
        { 500, 1050, true, 1000, 1000, 1100 }, // high-pass raised: low-pass pushed up
        { 950, 5000, false, 1000, 900, 1000 }, // low-pass lowered: high-pass pushed down
        { 500, 1000, true, 900, 900, 1000 },   // exactly 100 apart is allowed
    };
    for (const auto& c : cases)
    {
        // The starting values come in through the parameters; only the fader move below applies
        // the 100 Hz rule.
        f.processor.set (ParamIds::revLpf, (float) c.lpf);
        f.processor.set (ParamIds::revHpf, (float) c.hpf);
        runMessageLoop();
        (c.moveHpf ? panel.hpfFader : panel.lpfFader).setValue (c.to, juce::sendNotificationSync);
        runMessageLoop();
        EXPECT_DOUBLE_EQ (panel.hpfFader.getValue(), c.expectedHpf);
        EXPECT_DOUBLE_EQ (panel.lpfFader.getValue(), c.expectedLpf);
        // The pushed value must reach the low-pass parameter too, not only its fader.
        EXPECT_FLOAT_EQ (parameterValue (*f.processor, ParamIds::revLpf), (float) c.expectedLpf);
    }
}

TEST (ModulePanels, ReverbLockTakesOneBeatInMilliseconds)
{
    PanelFixture<K745GUI> f;
    auto& panel = *f.panel;
    struct Case { double bpm, expected; };
    // One beat is 60000 / bpm ms: 120 gives 500 and 140 gives 428.6, rounded to 429. At 11 bpm a
    // beat is about 5455 ms, and the knob rests at 1000, the top of the pre-delay range.
    for (const auto& c : { Case { 11.0, 1000.0 }, Case { 120.0, 500.0 }, Case { 140.0, 429.0 } })
    {
        // The tempo is set before the lock is switched on, so the poll that follows sees it.
        f.processor->hostBpm = c.bpm;
        f.processor.set (ParamIds::revLockToDaw, 1.0f);
        panel.timerCallback (ModulePanel::pollTimer);
        runMessageLoop();
        EXPECT_FALSE (panel.preDelayKnob.isEnabled());
        EXPECT_DOUBLE_EQ (panel.preDelayKnob.getValue(), c.expected) << c.bpm;
    }
    f.processor.set (ParamIds::revLockToDaw, 0.0f);
    EXPECT_TRUE (panel.preDelayKnob.isEnabled());

    // The label shows the processor's effective pre-delay, whatever the knob holds.
    f.processor->effectivePreDelay = 100.0f;
    EXPECT_EQ (panel.preDelayLabelText(), "100.0 ms");
}

TEST (ModulePanels, MonoTrackMovesTheLeftOffsetAndDrawsItsCaption)
{
    PanelFixture<K742GUI> mono (true, 820, 1218);
    // On a mono track, the left offset knob takes the place of the right one in the stereo layout,
    // and the right knob is given empty bounds.
    EXPECT_EQ (mono.panel->offsetLeftKnob.getBounds(), juce::Rectangle<int> (480, 115, 80, 85));
    EXPECT_TRUE (mono.panel->offsetRightKnob.getBounds().isEmpty());
    // The strip to the left of the moved knob must have something painted in it.
    const auto drawn = snapshot (*mono.panel).getClippedImage ({ 403, 151, 95, 28 });
    EXPECT_FALSE (isBlank (drawn));

    PanelFixture<K742GUI> stereo (false, 820, 1218);
    EXPECT_EQ (stereo.panel->offsetLeftKnob.getBounds(), juce::Rectangle<int> (410, 115, 80, 85));
    EXPECT_EQ (stereo.panel->offsetRightKnob.getBounds(), juce::Rectangle<int> (480, 115, 80, 85));
}

TEST (ModulePanels, MaskDimsAPoweredOffModule)
{
    PanelFixture<K742GUI> delay;
    PanelFixture<K745GUI> reverb;
    for (auto* panel : std::initializer_list<ModulePanel*> { delay.panel.get(), reverb.panel.get() })
    {
        // The fixture, power id and mask are chosen by comparing pointers, so one loop body serves
        // both panels.
        auto& f = panel == delay.panel.get() ? delay.processor : reverb.processor;
        const auto& power = panel == delay.panel.get() ? ParamIds::bbdPower : ParamIds::revPower;
        auto& mask = panel == delay.panel.get() ? static_cast<juce::Component&> (delay.panel->powerMask)
                                                : static_cast<juce::Component&> (reverb.panel->powerMask);
        // The watch timer applies the power state; without the call, the mask alpha would not
        // change.
        panel->timerCallback (ModulePanel::watchTimer);
        EXPECT_EQ (mask.getAlpha(), 0.0f);
        f.set (power, 0.0f);
        panel->timerCallback (ModulePanel::watchTimer);
        EXPECT_NEAR (mask.getAlpha(), 0.5f, 0.01f); // alpha is stored in eight bits
        f.set (power, 1.0f);
        panel->timerCallback (ModulePanel::watchTimer);
        EXPECT_EQ (mask.getAlpha(), 0.0f);
    }
}

TEST (ModulePanels, OnlyTheNamedKnobsStandForTheirParameters)
{
    PanelFixture<K742GUI> delay;
    const juce::StringArray delayNamed { "tb_k746_k742offsetl_sldr", "tb_k746_k742offsetr_sldr", "tb_k746_k742bbd_sldr",
                                         "tb_k746_k742modepth_sldr", "tb_k746_k742sat_sldr", "tb_k746_k742bw_sldr",
                                         "tb_k746_k742lpf_sldr", "tb_k746_k742hpf_sldr" };
    juce::StringArray named;
    // Only MSlider children with a non-empty component name are counted; unnamed sliders and other
    // components are skipped.
    for (auto* child : delay.panel->getChildren())
        if (dynamic_cast<MSlider*> (child) != nullptr && child->getName().isNotEmpty())
            named.add (child->getName());
    // Both lists are sorted, so the order of the panel's children does not matter.
    named.sort (false);
    auto expected = delayNamed;
    expected.sort (false);
    EXPECT_EQ (named, expected);
}
