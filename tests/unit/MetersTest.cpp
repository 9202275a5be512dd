/*
 * Drives the processor through the test fixture to check its meter smoothers, the held meters'
 * rise, hold and fall, mono and bypass readings, the output ducker's gain-reduction reading, and
 * LevelMath against JUCE's level functions. The held-meter tests point the processor's clockMs at
 * fakeClock so hold times are set by moving fakeNow, and call timerCallback directly with the
 * processor's timer ids between blocks. Audio goes in as blocks of sine built by the shared
 * helpers.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "dsp/dynamics/LevelMath.h"

#include <algorithm>

using k746test::ProcessorFixture;

namespace
{
// Shared by every test that installs fakeClock; each such test sets it before prepare, so a value
// left by an earlier test does not leak in.
double fakeNow = 0.0;
double fakeClock() noexcept { return fakeNow; }

// Sends processBlock a stereo buffer of zero samples with no MIDI; the held-meter tests call it
// after prepare and before any audio.
void snapToRest (ProcessorFixture& f)
{
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    f->processBlock (empty, midi);
}

// Each block is a stereo sine at 44100 / blockSize Hz, one full cycle per block at 44.1 kHz: for
// 441 samples that is 100 Hz.
void processBlocks (ProcessorFixture& f, float amplitude, int blocks, int blockSize = 441)
{
    for (int b = 0; b < blocks; ++b)
    {
        auto buffer = k746test::sine (2, blockSize, 44100.0, 44100.0 / blockSize, amplitude);
        f.process (buffer, blockSize);
    }
}
} // namespace

TEST (Meters, RampLengthsFollowThePreparedRateExceptTheConstructionOnlyRamps)
{
    ProcessorFixture f;
    f.prepare (44100.0, 441);
    // A ramp's length shows as the number of samples it takes to reach a new target.
    const struct { int meter; int length; } cases[] = { { 0, 88200 }, { 4, 176400 }, { 8, 17640 } };
    // At 44.1 kHz the lengths 88200, 176400 and 17640 are 2 s, 4 s and 0.4 s; skipping one sample
    // short leaves the ramp running and the last sample ends it.
    for (const auto& c : cases)
    {
        auto& m = f->meters[(size_t) c.meter];
        m.setCurrentAndTargetValue (0.0);
        m.setTargetValue (-60.0);
        m.skip (c.length - 1);
        EXPECT_TRUE (m.isSmoothing()) << c.meter;
        m.skip (1);
        EXPECT_FALSE (m.isSmoothing()) << c.meter;
    }

    // After re-preparing at 96 kHz meter 0 needs 192000 samples, again 2 s, so 191999 skips still
    // leave it smoothing, while clipGainReduction keeps its 4410-sample length.
    f.prepare (96000.0, 441);
    auto& held = f->meters[0];
    held.setCurrentAndTargetValue (0.0);
    held.setTargetValue (-60.0);
    held.skip (191999);
    EXPECT_TRUE (held.isSmoothing());

    auto& clip = f->clipGainReduction;
    clip.setCurrentAndTargetValue (0.0);
    clip.setTargetValue (10.0);
    clip.skip (4409);
    EXPECT_TRUE (clip.isSmoothing());
    clip.skip (1);
    EXPECT_FALSE (clip.isSmoothing());
}

TEST (Meters, HeldMetersRiseAtOnceHoldForASecondThenFallToRest)
{
    ProcessorFixture f;
    f->clockMs = &fakeClock;
    fakeNow = 10000.0;
    f.makeTransparent();
    f.prepare (44100.0, 441);
    snapToRest (f);

    processBlocks (f, 0.5f, 1);
    const float risen = f->getMeterReading (0);
    // A sine of peak 0.5 has RMS 0.5 / sqrt 2, about -9.03 dB, so meter 0 reaches the RMS level
    // within one block.
    EXPECT_NEAR (risen, 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.05);

    // Silence within the hold: the timer's fall posts change nothing while the hold lasts.
    fakeNow += 500.0;
    f->timerCallback (15);
    f->timerCallback (14);
    processBlocks (f, 0.0f, 1);
    EXPECT_FLOAT_EQ (f->getMeterReading (0), risen);

    // After 1000 ms the hold ends: the meter ramps towards -60, not towards the signal level.
    fakeNow += 600.0;
    f->timerCallback (15);
    processBlocks (f, 0.0f, 1);
    for (int tick = 0; tick < 5; ++tick)
    {
        f->timerCallback (14);
        processBlocks (f, 0.0f, 1);
    }
    const float fallen = f->getMeterReading (0);
    // Five fall ticks leave the reading more than 5 dB down but above -60, so the fall is a ramp
    // rather than a jump; forty more ticks reach -60.
    EXPECT_LT (fallen, risen - 5.0f);
    EXPECT_GT (fallen, -60.0f);
    for (int tick = 0; tick < 40; ++tick)
    {
        f->timerCallback (14);
        processBlocks (f, 0.0f, 1);
    }
    EXPECT_FLOAT_EQ (f->getMeterReading (0), -60.0f);

    // The fast meter follows the signal down to -100.
    EXPECT_FLOAT_EQ (f->getMeterReading (8), -100.0f);
}

TEST (Meters, ARiseDuringTheHoldRestartsIt)
{
    ProcessorFixture f;
    f->clockMs = &fakeClock;
    fakeNow = 50000.0;
    f.makeTransparent();
    f.prepare (44100.0, 441);
    snapToRest (f);
    processBlocks (f, 0.25f, 1);
    // The louder second block restarts the hold, so 1800 ms after the first block but only 900 ms
    // after the second the meter still shows the 0.5 level.
    fakeNow += 900.0;
    processBlocks (f, 0.5f, 1);
    fakeNow += 900.0;
    f->timerCallback (15);
    f->timerCallback (14);
    processBlocks (f, 0.0f, 1);
    EXPECT_NEAR (f->getMeterReading (0), 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.05);
}

TEST (Meters, MonoBusReadsChannelZeroOnly)
{
    // The true argument gives a mono bus: odd-numbered meters stay at 0, channels 0 and 1 map to
    // meters 4, 8 and 10, and channel 2 returns -60 and -100.
    ProcessorFixture f (true);
    f.prepare (44100.0, 441);
    auto b = k746test::sine (1, 441, 44100.0, 441.0, 0.5f);
    f.process (b, 441);
    for (int m : { 1, 3, 5, 7, 9, 11 })
        EXPECT_FLOAT_EQ (f->getMeterReading (m), 0.0f) << m;
    EXPECT_FLOAT_EQ (f->getPeakMeterLevel (0), f->getMeterReading (4));
    EXPECT_FLOAT_EQ (f->getFastMeterLevel (0), f->getMeterReading (8));
    EXPECT_FLOAT_EQ (f->getFastMeterLevel (1), f->getMeterReading (10));
    EXPECT_FLOAT_EQ (f->getPeakMeterLevel (2), -60.0f);
    EXPECT_FLOAT_EQ (f->getFastMeterLevel (2), -100.0f);
}

TEST (Meters, BypassMeasuresTheClearedInput)
{
    ProcessorFixture f;
    // Bypass is set before prepare; the fast meters then read -100 despite a 0.5 sine at the
    // input.
    f.set (ParamIds::bypass, 1.0f);
    f.prepare (44100.0, 441);
    for (int tick = 0; tick < 5; ++tick)
    {
        processBlocks (f, 0.5f, 1);
        f->timerCallback (14);
    }
    processBlocks (f, 0.5f, 1);
    EXPECT_FLOAT_EQ (f->getMeterReading (8), -100.0f);
    EXPECT_FLOAT_EQ (f->getMeterReading (9), -100.0f);
}

TEST (Meters, AFreshInstanceFallsFromItsInitialReadingToRest)
{
    ProcessorFixture f;
    f.prepare (44100.0, 441);
    // Sixty silent blocks, each followed by a fall tick, bring meters 0 to 7 from their initial
    // reading down to -60.
    for (int tick = 0; tick < 60; ++tick)
    {
        processBlocks (f, 0.0f, 1);
        f->timerCallback (14);
    }
    processBlocks (f, 0.0f, 1);
    for (int m : { 0, 1, 2, 3, 4, 5, 6, 7 })
        EXPECT_FLOAT_EQ (f->getMeterReading (m), -60.0f) << m;
}

TEST (OutputDucker, ReadingSourceFollowsModeAndPosition)
{
    ProcessorFixture f;
    f.prepare (44100.0, 441);
    EXPECT_EQ (f->getDuckerGainReduction(), 0.0);

    // Output position: a loud key ducks the wet signal, and the reading rises.
    f.set (ParamIds::duckingMode, 1.0f);
    f.set (ParamIds::duckingPos, 3.0f);
    f.set (ParamIds::duckingThreshold, -30.0f);
    f.set (ParamIds::duckingRatio, 20.0f);
    // Setting mode and position turns the output ducker on at once, read through the atomic
    // outputDuckerOn without any audio processed.
    EXPECT_EQ (f->outputDuckerOn.load(), 1);
    processBlocks (f, 0.5f, 20);
    EXPECT_GT (f->getDuckerGainReduction(), 3.0);

    // Mode OFF: nothing shown and every ducker off.
    f.set (ParamIds::duckingMode, 0.0f);
    EXPECT_EQ (f->getDuckerGainReduction(), 0.0);
    EXPECT_EQ (f->outputDuckerOn.load(), 0);
}

// The meters' levels, measured once per block and two channels side by side, are juce's
// getRMSLevel and getMagnitude bit for bit: stereo, mono, three channels, odd lengths, a cleared
// buffer and an empty one.
TEST (LevelMath, LevelsAreJucesBitForBit)
{
    juce::Random random (9);
    for (const int channels : { 1, 2, 3 })
        for (const int n : { 0, 1, 7, 512 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, " << n << " samples");
            juce::AudioBuffer<double> block (channels, n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, (2.0 * random.nextDouble() - 1.0) * (c + 1));

            for (const bool cleared : { false, true })
            {
                if (cleared)
                    block.clear();
                const auto levels = LevelMath::measureChannels (block);
                // measureChannels reports at most two channels, so a three-channel block yields
                // only the first two.
                ASSERT_EQ (levels.channels, std::min (2, channels));
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                {
                    sum += (float) block.getRMSLevel (c, 0, n);
                    if (c < 2)
                    {
                        EXPECT_EQ (levels.rms[c], block.getRMSLevel (c, 0, n));
                        EXPECT_EQ (levels.peak[c], block.getMagnitude (c, 0, n));
                    }
                }
                // meanRms covers every channel, the third included, and must match the float sum
                // of per-channel RMS divided by the channel count bit for bit, for the cleared and
                // empty blocks as well.
                EXPECT_EQ (LevelMath::meanRms (block), sum / (float) channels);
            }
        }
}
