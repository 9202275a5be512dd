/*
 * Checks that setting a parameter on a ProcessorFixture pushes the resulting value into the
 * processor and its modules. Each test sets values through the fixture's set and then reads either
 * the processor's atomics (effective clock rate, effective pre-delay, ducker and preset flags),
 * the delay and reverb module getters, the latency report, or the mirror values. Several tests
 * depend on call order: tempo lock is set after the rate and note value, the modified-marker timer
 * must be started before changes count, and a listener must be added before prepare so that later
 * latency changes can be compared against a baseline.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

using k746test::ProcessorFixture;

namespace
{
// Listener that counts only notifications whose details flag a latency change, so other processor
// changes do not affect the count.
struct LatencyCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        changes += details.latencyChanged ? 1 : 0;
    }
};
} // namespace

TEST (ParameterDispatch, ClockRateWithNoteValuesRhythmsAndTempoLock)
{
    // Rows show that with the rhythm at 0, sub-division 2 leaves the clock unchanged, 0 quarters
    // it (120 to 30) and 6 multiplies it by 16 (120 to 1920). Rhythm 1 scales the rate by 2/3 and
    // rhythm 2 by 1.5.
    const struct { float clock; float subDiv; float rhythm; bool lock; float rate; } cases[] = {
        { 120.0f, 2.0f, 0.0f, false, 120.0f },
        { 120.0f, 2.0f, 1.0f, false, 120.0f * 0.6666667f },
        { 120.0f, 2.0f, 2.0f, false, 180.0f },
        { 120.0f, 0.0f, 0.0f, false, 30.0f },
        { 120.0f, 6.0f, 0.0f, false, 1920.0f },
        // Locked before any block gave a tempo: 11 BPM clamps to 20.
        { 500.0f, 2.0f, 0.0f, true, 20.0f },
    };
    for (const auto& c : cases)
    {
        // Each row gets a fresh fixture so earlier rows' settings cannot leak into later ones.
        ProcessorFixture f;
        f.set (ParamIds::clockRate, c.clock);
        f.set (ParamIds::bbdSubDiv, c.subDiv);
        f.set (ParamIds::bbdRhythm, c.rhythm);
        // The lock is set last, after the rate and note value it must override.
        f.set (ParamIds::bbdLockToDaw, c.lock ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (f->effectiveClockRate.load(), c.rate) << c.clock << " " << c.subDiv << " " << c.rhythm;
    }
}

TEST (ParameterDispatch, PreDelayWithNoteValuesRhythmsAndTempoLock)
{
    // In the first row, sub-division 3 with rhythm 1 turns 100 ms into 75 ms. In the locked row,
    // the 0 ms setting is ignored in favour of the tempo-derived value.
    const struct { float ms; float subDiv; float rhythm; bool lock; float expected; } cases[] = {
        { 100.0f, 3.0f, 1.0f, false, 75.0f },
        { 100.0f, 0.0f, 2.0f, false, 300.0f },
        { 100.0f, 2.0f, 0.0f, false, 100.0f },
        { 0.0f, 2.0f, 0.0f, true, 1000.0f }, // 60000 / 11 clamps to 1000
    };
    for (const auto& c : cases)
    {
        ProcessorFixture f;
        f.set (ParamIds::preDelay, c.ms);
        f.set (ParamIds::revSubDiv, c.subDiv);
        f.set (ParamIds::revRhythm, c.rhythm);
        f.set (ParamIds::revLockToDaw, c.lock ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (f->effectivePreDelay.load(), c.expected) << c.ms << " " << c.subDiv << " " << c.rhythm;
        // The plate takes pre-delay in seconds, so the expected milliseconds are divided by 1000.
        EXPECT_FLOAT_EQ (f->reverbModule->getPlate().getPreDelayTime(), c.expected / 1000.0f);
    }

    ProcessorFixture g;
    g.set (ParamIds::preDelay, 100.0f);
    // Disabling pre-delay zeroes the plate's time but leaves effectivePreDelay at the user's 100
    // ms.
    g->setParameterEnabled (ParamIds::preDelay, 0);
    EXPECT_FLOAT_EQ (g->reverbModule->getPlate().getPreDelayTime(), 0.0f);
    EXPECT_FLOAT_EQ (g->effectivePreDelay.load(), 100.0f);
}

TEST (ParameterDispatch, BandRecomputationNarrowsTowardsTheMiddle)
{
    ProcessorFixture f;
    f.set (ParamIds::bbdLpf, 8000.0f);
    f.set (ParamIds::bbdHpf, 1000.0f);
    f.set (ParamIds::bbdBw, 10.0f);
    // Span 8000 - 1000 = 7000. At bandwidth 10 each edge moves 3325 (0.95 of the half-span)
    // towards the middle of 4500, giving 4675 and 4325.
    EXPECT_DOUBLE_EQ (f->delayModule->getLowPassTarget(), 4675.0);
    EXPECT_DOUBLE_EQ (f->delayModule->getHighPassTarget(), 4325.0);

    // The upper-cased id still disables the bandwidth parameter, so the test expects the id lookup
    // in setParameterEnabled to ignore case. With bandwidth off, the raw cutoffs return.
    f->setParameterEnabled (ParamIds::bbdBw.toUpperCase(), 0);
    EXPECT_FALSE (f->isParameterEnabled (ParamIds::bbdBw));
    EXPECT_DOUBLE_EQ (f->delayModule->getLowPassTarget(), 8000.0);
    EXPECT_DOUBLE_EQ (f->delayModule->getHighPassTarget(), 1000.0);

    // Disabled filters open fully.
    f->setParameterEnabled (ParamIds::bbdLpf, 0);
    f->setParameterEnabled (ParamIds::bbdHpf, 0);
    // With both filters disabled, the targets are the fixed 20 kHz and 5 Hz ends.
    EXPECT_DOUBLE_EQ (f->delayModule->getLowPassTarget(), 20000.0);
    EXPECT_DOUBLE_EQ (f->delayModule->getHighPassTarget(), 5.0);

    f.set (ParamIds::revLpf, 10000.0f);
    f.set (ParamIds::revHpf, 10.0f);
    f.set (ParamIds::revBandwidth, 10.0f);
    // The reverb narrows by 0.8 of the half-span rather than the delay's 0.95, and the span here
    // is 10000 - 10 = 9990.
    EXPECT_DOUBLE_EQ (f->reverbModule->getPlate().getLowPassCutoff(), (double) (10000.0f - 0.8f * 9990.0f * 0.5f));
    EXPECT_DOUBLE_EQ (f->reverbModule->getPlate().getHighPassCutoff(), (double) (10.0f + 0.8f * 9990.0f * 0.5f));

    // Disabling the delay filters must not have changed the enabled state of an unrelated
    // parameter.
    EXPECT_TRUE (f->isParameterEnabled (ParamIds::regen));
}

TEST (ParameterDispatch, PingPongNeedsTwoChannelsButSwitchesOffAnywhere)
{
    // A fixture built with true has a single channel, so ping-pong type 1 is refused there.
    ProcessorFixture mono (true);
    mono.set (ParamIds::pingPongType, 1.0f);
    EXPECT_FALSE (mono->delayModule->isPingPong());

    ProcessorFixture stereo;
    stereo.set (ParamIds::pingPongType, 1.0f);
    EXPECT_TRUE (stereo->delayModule->isPingPong());
    // Type 1 sums the input to mono before ping-ponging, and type 2 ping-pongs without summing.
    EXPECT_TRUE (stereo->delayModule->isMonoSum());
    stereo.set (ParamIds::pingPongType, 2.0f);
    EXPECT_TRUE (stereo->delayModule->isPingPong());
    EXPECT_FALSE (stereo->delayModule->isMonoSum());
    stereo.set (ParamIds::pingPongType, 0.0f);
    EXPECT_FALSE (stereo->delayModule->isPingPong());
}

TEST (ParameterDispatch, DuckerModesAndPositions)
{
    ProcessorFixture f;
    // Position 3 routes the ducker to the output, but mode 0 keeps it off until the mode is
    // changed.
    f.set (ParamIds::duckingPos, 3.0f);
    EXPECT_EQ (f->outputDuckerOn.load(), 0); // mode OFF
    f.set (ParamIds::duckingMode, 1.0f);
    EXPECT_EQ (f->outputDuckerOn.load(), 1);

    // Position 2 enables both module duckers. Only position 3 enables the output ducker.
    const struct { float position; bool delay, reverb, output; } routes[] = {
        { 0.0f, true, false, false }, { 1.0f, false, true, false }, { 2.0f, true, true, false }, { 3.0f, false, false, true },
    };
    for (const auto& r : routes)
    {
        f.set (ParamIds::duckingPos, r.position);
        EXPECT_EQ (f->delayModule->isDuckerEnabled(), r.delay) << r.position;
        EXPECT_EQ (f->reverbModule->isDuckerEnabled(), r.reverb) << r.position;
        EXPECT_EQ (f->outputDuckerOn.load() != 0, r.output) << r.position;
    }

    // Mode 3 selects the gate. The attack of 300 and knee of 12 reach every compressor as 70 and
    // 2, while threshold and ratio pass unchanged.
    f.set (ParamIds::duckingMode, 3.0f);
    f.set (ParamIds::duckingAttack, 300.0f);
    f.set (ParamIds::duckingKnee, 12.0f);
    f.set (ParamIds::duckingThreshold, -20.0f);
    f.set (ParamIds::duckingRatio, 4.0f);
    // The list covers both output duckers and one side of each module's ducker.
    for (auto* c : { &f->outputDuckerLeft, &f->outputDuckerRight, &f->delayModule->getDuckerLeft(),
                     &f->reverbModule->getDuckerRight() })
    {
        EXPECT_EQ (c->mode.load(), (int) DuckCompressor::gate);
        EXPECT_DOUBLE_EQ (c->attack.load(), 70.0);
        EXPECT_DOUBLE_EQ (c->knee.load(), 2.0);
        EXPECT_DOUBLE_EQ (c->threshold.load(), -20.0);
        EXPECT_DOUBLE_EQ (c->ratio.load(), 4.0);
    }
    // The mirror keeps the user's 300 even though the compressors got 70.
    EXPECT_FLOAT_EQ (f->getMirror (Param::duckingAttack), 300.0f);
}

TEST (ParameterDispatch, LatencyIsReportedOnlyWhenItChanges)
{
    ProcessorFixture f;
    LatencyCounter counter;
    f->addListener (&counter);
    f.prepare();
    // Baseline after prepare, so notifications sent during preparation are not counted.
    const int changesAfterPrepare = counter.changes;

    // With oversampling off, turning the delay off leaves the latency unchanged, so no
    // notification is sent.
    f.set (ParamIds::bbdPower, 0.0f); // oversampling off: nothing to report
    EXPECT_EQ (counter.changes, changesAfterPrepare);

    f.set (ParamIds::oversampling, 1.0f);
    const int single = f->oversampling.getLatency();
    // One oversampling stage adds `single` samples. The processor's own stage and the reverb add
    // two of them, and the powered delay adds a third.
    EXPECT_EQ (f->getLatencySamples(), 2 * single); // own stage + reverb module
    EXPECT_EQ (counter.changes, changesAfterPrepare + 1);

    f.set (ParamIds::bbdPower, 1.0f);
    EXPECT_EQ (f->getLatencySamples(), 3 * single);
    f.set (ParamIds::polarity, 1.0f);
    // The power change gave the second notification. The polarity change keeps the latency the
    // same and sends none.
    EXPECT_EQ (counter.changes, changesAfterPrepare + 2);

    f.set (ParamIds::oversampling, 0.0f);
    EXPECT_EQ (f->getLatencySamples(), 0);
    f->removeListener (&counter);
}

TEST (ParameterDispatch, BypassFlushesWhenSwitchedOnAndResetOnEveryChange)
{
    ProcessorFixture f;
    auto& plate = f->reverbModule->getPlate();
    // The plate's decay gain dropping to 0 is how a flush is detected, so it is set non-zero
    // before every change.
    const double restored = 0.5; // any non-zero gain; construction itself starts a flush

    const auto flushedAfter = [&] (const juce::String& id, float value)
    {
        plate.setDecayGain (restored);
        f.set (id, value);
        return plate.getDecayGain() == 0.0;
    };
    EXPECT_TRUE (flushedAfter (ParamIds::bypass, 1.0f));
    // Switching bypass off does not flush, whereas reset flushes on either value.
    EXPECT_FALSE (flushedAfter (ParamIds::bypass, 0.0f));
    EXPECT_TRUE (flushedAfter (ParamIds::reset, 1.0f));
    EXPECT_TRUE (flushedAfter (ParamIds::reset, 0.0f));
}

TEST (ParameterDispatch, ChangesMarkThePresetModifiedOnlyWhileTrackingAndNeverForReset)
{
    ProcessorFixture f;
    f.set (ParamIds::regen, 3.0f);
    // Before the marker timer starts, changes do not mark the preset as modified.
    EXPECT_FALSE (f->presetModified.load());

    f->startModifiedMarkerTimer();
    // Reset is excluded from marking even while tracking.
    f.set (ParamIds::reset, 1.0f);
    EXPECT_FALSE (f->presetModified.load());
    f.set (ParamIds::regen, 4.0f);
    EXPECT_TRUE (f->presetModified.load());
    // A timer tick clears the flag and records red-dot state 1 in the extra values.
    f->timerCallback (0);
    EXPECT_FALSE (f->presetModified.load());
    EXPECT_EQ ((int) f->getExtraValue (Ids::redDotState, Ids::extraType), 1);
    f->stopModifiedMarkerTimer();
}

TEST (ParameterDispatch, GainsMixAndMixingRuleReachTheirStages)
{
    ProcessorFixture f;
    f.set (ParamIds::wetOut, -6.0f);
    // Output levels are in dB and become linear gains as 10^(0.05 * dB), so -6 dB gives about
    // 0.501.
    EXPECT_DOUBLE_EQ (f->wetGain->getTarget(), (double) std::pow (10.0f, 0.05f * -6.0f));
    f.set (ParamIds::mainOut, 0.0f);
    EXPECT_DOUBLE_EQ (f->outputGain->getTarget(), 1.0);
    f.set (ParamIds::mix, 25.0f);
    // Mix is a percentage, so 25 becomes a wet proportion of 0.25.
    EXPECT_NEAR (f->dryWetStage->getWetProportion(), 0.25, 1.0e-6);
    f.set (ParamIds::mixType, 4.0f);
    EXPECT_EQ (f->dryWetStage->getMixingRule(), 4);
    EXPECT_FLOAT_EQ (f->getMirror (Param::mixType), 4.0f);
}

TEST (ParameterDispatch, TheAaxGainReductionParameterOnlyPassesThePrologue)
{
    // The wrapper type must be set before construction to get the AAX-only gain-reduction
    // parameter. It is reset straight away so later fixtures are unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    ProcessorFixture f;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    f->startModifiedMarkerTimer();
    const float before = f->getMirror (Param::gainReduction);
    f.set (ParamIds::gainReduction, 0.5f);
    // The change still passes the common prologue and marks the preset modified, but the mirror is
    // not written.
    EXPECT_TRUE (f->presetModified.load());
    EXPECT_FLOAT_EQ (f->getMirror (Param::gainReduction), before);

    // Every timer tick pushes the shown reduction: 0 dB gives 0.
    f->timerCallback (14);
    // The tick writes the displayed reduction back to the host parameter, and with no reduction
    // the normalised value is 0.
    EXPECT_FLOAT_EQ (f->parameterTree.getParameter (ParamIds::gainReduction)->getValue(), 0.0f);
    f->stopModifiedMarkerTimer();
}
