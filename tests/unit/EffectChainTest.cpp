/*
 * Runs the whole processor through ProcessorFixture and checks routing, metering, tempo handling
 * and latency from what comes out of its buffers. Each test builds a fresh fixture, sets
 * parameters, prepares it, then processes generated sine or impulse buffers in blocks. It compares
 * the result with the input, with other runs, or with values the processor exposes. Oversampling
 * is switched on only after prepare, and the latency the processor reports then must match where
 * the dry impulse actually lands.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

using k746test::FixedTempoPlayHead;
using k746test::ProcessorFixture;

namespace
{
// Compares a at sample i with b at sample i - offset, so a positive offset tests that a is b
// delayed by offset samples. For example, offset 3 pairs a[3] with b[0], and a's first three
// samples are skipped. Both buffers need at least `channels` channels, and empty buffers give 0.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels, int offset = 0)
{
    float worst = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = offset; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i - offset)));
    return worst;
}
} // namespace

TEST (EffectChain, ZeroSampleBlockSnapsTheMetersAndChangesNothingElse)
{
    ProcessorFixture f;
    f.prepare();
    auto signal = k746test::sine (2, 512, 48000.0, 440.0, 0.5f);
    f.process (signal, 512);
    // The clip reduction is taken after real audio so the later check shows that a zero-length
    // block leaves it as it was.
    const float clip = f->getClipGainReduction();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    f->processBlock (empty, midi);
    // After a zero-sample block, all twelve readings are expected at the -60 floor rather than at
    // the sine's level.
    for (int m = 0; m < 12; ++m)
        EXPECT_FLOAT_EQ (f->getMeterReading (m), -60.0f) << m;
    EXPECT_FLOAT_EQ (f->getClipGainReduction(), clip);
}

TEST (EffectChain, HostTempoIsClampedAndOnlyANewTempoReappliesTheClock)
{
    ProcessorFixture f;
    f.set (ParamIds::bbdLockToDaw, 1.0f);
    f.prepare();
    FixedTempoPlayHead head;
    f->setPlayHead (&head);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    // A tempo below 20 is raised to 20 and one above 3000 is lowered to 3000, while 97.5 lies
    // inside that range and passes unchanged.
    const struct { double given; double taken; } cases[] = { { 10.0, 20.0 }, { 5000.0, 3000.0 }, { 97.5, 97.5 } };
    for (const auto& c : cases)
    {
        head.bpm = c.given;
        block.clear();
        f->processBlock (block, midi);
        EXPECT_DOUBLE_EQ (f->hostBpm.load(), c.taken);
        // With lock to DAW on, the clock rate follows the clamped host tempo exactly.
        EXPECT_FLOAT_EQ (f->effectiveClockRate.load(), (float) c.taken);
    }

    // The same tempo again does not re-run the clock recomputation.
    f->effectiveClockRate = -1.0f;
    // The -1 sentinel surviving this block is the proof that the unchanged tempo skipped the clock
    // update.
    f->processBlock (block, midi);
    EXPECT_FLOAT_EQ (f->effectiveClockRate.load(), -1.0f);

    // A tempo that is not a number is ignored.
    head.bpm = std::numeric_limits<double>::quiet_NaN();
    f->processBlock (block, midi);
    // NaN leaves the last accepted tempo, 97.5, in place.
    EXPECT_DOUBLE_EQ (f->hostBpm.load(), 97.5);
    // head is a local declared after f, so it is destroyed first; detaching it keeps the processor
    // from holding a dangling pointer.
    f->setPlayHead (nullptr);
}

TEST (EffectChain, TransparentSettingsPassTheInputAtEveryBlockSize)
{
    for (const bool parallel : { false, true })
        for (const int blockSize : { 1, 17, 512, 4096, 5000 })
        {
            ProcessorFixture f;
            f.makeTransparent();
            f.set (ParamIds::processingType, parallel ? 1.0f : 0.0f);
            f.prepare (48000.0, 512);
            const auto input = k746test::sine (2, 6000, 48000.0, 997.0, 0.5f);
            auto output = input;
            f.process (output, blockSize);
            EXPECT_LT (maxAbsDifference (output, input, 2), 1.0e-6f) << "block " << blockSize << " parallel " << parallel;
        }
}

TEST (EffectChain, PolarityFlipInvertsAndBypassReturnsTheInput)
{
    ProcessorFixture f;
    f.makeTransparent();
    f.set (ParamIds::polarity, 1.0f);
    f.prepare();
    const auto input = k746test::sine (2, 2048, 48000.0, 300.0, 0.5f);
    auto output = input;
    f.process (output, 256);
    // Only the second channel is compared sample by sample.
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (output.getSample (1, i), -input.getSample (1, i), 1.0e-6f) << i;

    // Bypass: the modules, saturation and flip are all out of the path.
    ProcessorFixture g;
    g.set (ParamIds::bypass, 1.0f);
    g.set (ParamIds::polarity, 1.0f);
    // Polarity and heavy saturation are set so that any leak past bypass would show; the check
    // requires exact equality.
    g.set (ParamIds::wetSat, 10.0f);
    g.prepare();
    output = input;
    g.process (output, 256);
    EXPECT_EQ (maxAbsDifference (output, input, 2), 0.0f);
}

TEST (EffectChain, ModuleOrderSwitchesAtOneHalf)
{
    const auto run = [] (float order)
    {
        ProcessorFixture f;
        f.set (ParamIds::moduleOrder, order);
        f.set (ParamIds::bbdMix, 50.0f);
        f.set (ParamIds::revMix, 50.0f);
        // Noise is off so that the runs differ only in module order.
        f.set (ParamIds::noiseSwitch, 0.0f);
        f.prepare();
        auto b = k746test::impulse (2, 48000);
        f.process (b, 512);
        return b;
    };
    // 0.4 must match order 0 exactly and 0.5 must match order 1, which puts the switch at 0.5
    // inclusive. The last check confirms the two orders really sound different.
    const auto bbdFirst = run (0.0f), at04 = run (0.4f), at05 = run (0.5f), revFirst = run (1.0f);
    EXPECT_EQ (maxAbsDifference (at04, bbdFirst, 2), 0.0f);
    EXPECT_EQ (maxAbsDifference (at05, revFirst, 2), 0.0f);
    EXPECT_GT (maxAbsDifference (bbdFirst, revFirst, 2), 1.0e-4f);
}

TEST (EffectChain, OversampledDryPathArrivesExactlyAtTheReportedLatencyInEveryRouting)
{
    for (const bool parallel : { false, true })
        for (const bool delayOn : { false, true })
            for (const bool reverbOn : { false, true })
            {
                ProcessorFixture f;
                f.set (ParamIds::wetSat, 0.0f);
                f.set (ParamIds::bbdMix, 0.0f);
                f.set (ParamIds::revMix, 0.0f);
                f.set (ParamIds::mix, 0.0f);
                f.set (ParamIds::processingType, parallel ? 1.0f : 0.0f);
                f.set (ParamIds::bbdPower, delayOn ? 1.0f : 0.0f);
                f.set (ParamIds::revPower, reverbOn ? 1.0f : 0.0f);
                f.prepare();
                f.set (ParamIds::oversampling, 1.0f);
                const int latency = f->getLatencySamples();
                const int modules = (delayOn ? 1 : 0) + (reverbOn ? 1 : 0);
                // One stage is the processor's own, plus one per powered module in series;
                // parallel adds at most one, since the branches run side by side. For example,
                // series with both modules gives 3 stages, parallel with both gives 2, and either
                // with none gives 1.
                const int stages = 1 + (parallel ? juce::jmin (1, modules) : modules);
                EXPECT_EQ (latency, stages * f->oversampling.getLatency());

                auto b = k746test::impulse (2, 4096, 100);
                f.process (b, 512);
                for (int c = 0; c < 2; ++c)
                {
                    // The impulse placed at sample 100 must peak exactly 100 + latency later on
                    // both channels.
                    EXPECT_EQ (k746test::peakIndex (b, c), 100 + latency) << parallel << delayOn << reverbOn;
                    EXPECT_NEAR (b.getSample (c, 100 + latency), 0.5f, 1.0e-6f);
                }
            }
}

TEST (EffectChain, ParallelCopiesStayAlignedWithOversampling)
{
    // Wet only: the two halves of the parallel branch must land on one another.
    for (const bool reverbOn : { false, true })
    {
        ProcessorFixture f;
        f.set (ParamIds::wetSat, 0.0f);
        f.set (ParamIds::bbdMix, 0.0f);
        f.set (ParamIds::revMix, 0.0f);
        f.set (ParamIds::processingType, 1.0f);
        f.set (ParamIds::revPower, reverbOn ? 1.0f : 0.0f);
        f.prepare();
        f.set (ParamIds::oversampling, 1.0f);
        const int latency = f->getLatencySamples();
        auto b = k746test::impulse (2, 4096, 100);
        f.process (b, 512);
        const int peak = k746test::peakIndex (b, 0);
        EXPECT_NEAR (peak, 100 + latency, 1);
        double energyFar = 0.0, energy = 0.0;
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double e = (double) b.getSample (0, i) * b.getSample (0, i);
            energy += e;
            // Energy more than 40 samples from the peak must stay under 1e-4 of the total. A
            // misaligned second copy would break that.
            if (std::abs (i - peak) > 40)
                energyFar += e;
        }
        EXPECT_LT (energyFar, energy * 1.0e-4) << reverbOn;
    }
}

TEST (EffectChain, MonoBusRunsOnOneChannel)
{
    // The true argument gives a one-channel main bus, as the next line asserts.
    ProcessorFixture f (true);
    ASSERT_EQ (f->getMainBusNumInputChannels(), 1);
    f.prepare();
    auto b = k746test::sine (1, 4096, 48000.0, 440.0, 0.25f);
    f.process (b, 512);
    for (int i = 0; i < b.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (b.getSample (0, i)));
    EXPECT_GT (f->getMeterReading (0), -100.0f);
    // On a mono bus, meters 1 and 9 read exactly 0, not the -60 floor that an empty block
    // produces.
    EXPECT_FLOAT_EQ (f->getMeterReading (1), 0.0f);
    EXPECT_FLOAT_EQ (f->getMeterReading (9), 0.0f);
}
