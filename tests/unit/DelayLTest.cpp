#include <gtest/gtest.h>

#include "dsp/toolkit/DSPContext.h"
#include "dsp/toolkit/DelayL.h"
#include "dsp/toolkit/StkError.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
const std::string tooBig = "\nDelayL::setDelay: argument too big ... setting to maximum!\n\n";
const std::string belowZero = "\nDelayL::setDelay: argument less than zero ... setting to zero!\n\n";

// Writes 1, 2, ..., count: afterwards the write index is count (for count below the length).
void writeRamp (stk::DelayL& line, int count)
{
    for (int i = 1; i <= count; ++i)
        line.tick (double (i));
}
} // namespace

TEST (DelayL, ConstructionChecksItsArguments)
{
    struct Case
    {
        double delay;
        unsigned long maximum;
        const char* message;
    };

    const Case cases[] = {
        { -1.0, 10, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { 0.0, 0, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { 10.5, 10, "DelayL::DelayL: maxDelay must be > than delay argument!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        DSPContext context;
        context.printErrors (false);

        try
        {
            stk::DelayL line (&context, c.delay, c.maximum);
            ADD_FAILURE() << "no error thrown";
        }
        catch (const stk::StkError& error)
        {
            EXPECT_EQ (error.getType(), 5);
            EXPECT_EQ (error.getMessage(), c.message);
        }
    }
}

TEST (DelayL, WholeAndFractionalDelaysOfAnImpulse)
{
    struct Case
    {
        double delay;
        std::vector<double> response; // outputs for an impulse followed by zeros
    };

    const Case cases[] = {
        { 0.0, { 1.0, 0.0, 0.0 } },
        { 1.0, { 0.0, 1.0, 0.0 } },
        { 3.0, { 0.0, 0.0, 0.0, 1.0, 0.0 } },
        { 2.5, { 0.0, 0.0, 0.5, 0.5, 0.0 } },
        { 1.25, { 0.0, 0.75, 0.25, 0.0 } },
        { 10.0, { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        DSPContext context;
        stk::DelayL line (&context, c.delay, 10);
        EXPECT_EQ (line.getDelay(), c.delay);

        double x = 1.0;
        for (const double expected : c.response)
        {
            EXPECT_EQ (line.tick (x), expected);
            EXPECT_EQ (line.lastOut(), expected);
            x = 0.0;
        }
    }
}

TEST (DelayL, FullLengthDelayWrapsAroundTheMemory)
{
    DSPContext context;
    stk::DelayL line (&context, 4095.0, 4095);

    line.tick (1.0);
    for (int n = 1; n < 4095; ++n)
        ASSERT_EQ (line.tick (0.0), 0.0) << "tick " << n;
    EXPECT_EQ (line.tick (0.0), 1.0);
    EXPECT_EQ (line.tick (0.0), 0.0);
}

TEST (DelayL, FractionalReadPositionInterpolatesTheTwoNeighbours)
{
    // Length 4096, write index 10 after writing 1 ... 10 (memory[i] = i + 1).
    // setDelay (3.25): position 6.75, read index 6, alpha 0.75.
    DSPContext context;
    stk::DelayL line (&context, 0.0, 4095);
    writeRamp (line, 10);

    line.setDelay (3.25);
    EXPECT_EQ (line.getDelay(), 3.25);
    EXPECT_EQ (line.tick (11.0), 7.0 * 0.25 + 8.0 * 0.75);
    EXPECT_EQ (line.tick (12.0), 8.0 * 0.25 + 9.0 * 0.75);
}

TEST (DelayL, OutOfRangeDelaysAreCorrectedWithAWarning)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        double requested;
        double delay;
        const std::string& warning;
    };

    const Case cases[] = {
        { 4096.0, 4095.0, tooBig },   // equal to the length
        { 5000.5, 4095.0, tooBig },
        { inf, 4095.0, tooBig },
        { -2.0, 0.0, belowZero },
        { -1e-9, 0.0, belowZero },
        { -inf, 0.0, belowZero },
        { nan, 0.0, belowZero },      // never a garbage read position
        { 4095.0, 4095.0, "" },       // the longest delay that fits
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        DSPContext context;
        stk::DelayL line (&context, 0.0, 4095);
        writeRamp (line, 20);

        testing::internal::CaptureStderr();
        line.setDelay (c.requested);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), c.warning);
        EXPECT_EQ (line.getDelay(), c.delay);

        // Delay 0 returns the sample just written; the maximum returns the sample written
        // 4095 ticks earlier, which is still silence after 20 writes.
        EXPECT_EQ (line.tick (21.0), c.delay == 0.0 ? 21.0 : 0.0);
    }
}

TEST (DelayL, TooBigAtTheLastWriteIndexReadsFromTheStart)
{
    // Write index L - 1 = 4095: position 4096 wraps to read index 0 with alpha 0.
    DSPContext context;
    context.showWarnings (false);
    stk::DelayL line (&context, 0.0, 4095);
    writeRamp (line, 4095);

    line.setDelay (4096.0);
    EXPECT_EQ (line.getDelay(), 4095.0);
    EXPECT_EQ (line.tick (4096.0), 1.0); // memory[0], written 4095 ticks earlier
    EXPECT_EQ (line.tick (4097.0), 2.0);
}

TEST (DelayL, TapOutReadsBackFromTheLatestWrite)
{
    DSPContext context;
    stk::DelayL line (&context, 0.0, 99);
    writeRamp (line, 10);

    const std::pair<int, double> taps[] = { { 0, 10.0 }, { 3, 7.0 }, { 9, 1.0 }, { 10, 0.0 }, { 99, 0.0 } };
    for (const auto& [tap, expected] : taps)
        EXPECT_EQ (line.tapOut (tap), expected) << "tap " << tap;

    // Wrapped around: 150 writes into 100 samples, tap 0 is the last one.
    writeRamp (line, 140);
    EXPECT_EQ (line.tapOut (0), 140.0);
    EXPECT_EQ (line.tapOut (99), 41.0);
}

// The history of a tap is what tapOut gave after each tick, across the wrap of the memory and up
// to the longest history the memory holds (tap + count = its length).
TEST (DelayL, HistoryPiecesRepeatWhatTheTapGaveAfterEachTick)
{
    DSPContext context;
    stk::DelayL line (&context, 0.0, 99);
    writeRamp (line, 70);

    for (const auto& [tap, count] : { std::pair { 0, 30 }, { 5, 60 }, { 40, 60 }, { 99, 1 } })
    {
        std::vector<double> seen;
        for (int i = 0; i < count; ++i)
        {
            line.tick (1000.0 + seen.size() + 100.0 * tap);
            seen.push_back (line.tapOut (tap));
        }

        std::vector<double> history ((size_t) count);
        line.forEachHistoryPiece (tap, count, [&history] (const double* piece, int at, int n)
                                  { std::copy (piece, piece + n, history.begin() + at); });
        EXPECT_EQ (history, seen) << "tap " << tap << ", " << count << " ticks";
    }
}

TEST (DelayL, MaximumDelayOnlyGrowsAndGrowingSilences)
{
    DSPContext context;
    stk::DelayL line (&context, 5.0, 4095);
    writeRamp (line, 10);

    for (const unsigned long smaller : { 100ul, 4095ul })
    {
        line.setMaximumDelay (smaller);
        EXPECT_EQ (line.getMaximumDelay(), 4095u);
        EXPECT_EQ (line.tapOut (0), 10.0);
    }

    line.setMaximumDelay (4096);
    EXPECT_EQ (line.getMaximumDelay(), 4096u);
    EXPECT_EQ (line.getDelay(), 5.0);
    for (int tap = 0; tap < 10; ++tap)
        EXPECT_EQ (line.tapOut (tap), 0.0);

    // The delay still holds after growing.
    line.tick (1.0);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (line.tick (0.0), 0.0);
    EXPECT_EQ (line.tick (0.0), 1.0);
}

TEST (DelayL, ClearSilencesButKeepsPositions)
{
    DSPContext context;
    stk::DelayL line (&context, 3.0, 50);
    writeRamp (line, 10);

    line.clear();
    EXPECT_EQ (line.lastOut(), 0.0);
    EXPECT_EQ (line.getDelay(), 3.0);

    const double expected[] = { 0.0, 0.0, 0.0, 20.0, 21.0 };
    double x = 20.0;
    for (const double y : expected)
        EXPECT_EQ (line.tick (x++), y);
}

TEST (DelayL, TargetWithoutGlideSetsTheDelayAtOnce)
{
    DSPContext context;
    stk::DelayL line (&context, 0.0, 4095);
    line.setTargetDelay (7.5);
    EXPECT_EQ (line.getDelay(), 7.5);
    EXPECT_EQ (line.getTargetDelay(), 7.5);
}

TEST (DelayL, GlidingLineApproachesItsTargetOneSmootherStepPerTick)
{
    // prepared at 48 kHz, where a line's glide takes k = 0.0010000000474974513 x 48000 x 512 /
    // 11289600 of the distance per tick, whatever the block size.
    DSPContext context;
    stk::DelayL line (&context, 0.0, 4095);
    line.prepare ({ 48000.0, 64, 2 });
    line.setGlide (true);
    line.setTargetDelay (1000.0);
    EXPECT_EQ (line.getDelay(), 0.0); // gliding: nothing moves before the first tick

    const double k = 0.0010000000474974513 * 48000.0 * 512.0 / 11289600.0;
    double expected = 0.0;
    bool snapped = false;

    for (int n = 0; n < 20000; ++n)
    {
        line.tick (0.0);
        expected = (1000.0 - expected) * k + expected;
        if (std::abs (1000.0 - expected) < 1e-6)
            expected = 1000.0;
        ASSERT_DOUBLE_EQ (line.getDelay(), expected) << "tick " << n;
        snapped = snapped || expected == 1000.0;
    }

    EXPECT_TRUE (snapped);
    EXPECT_EQ (line.getDelay(), 1000.0);
    EXPECT_NEAR (k, 0.0021768708, 1e-9);
}

TEST (DelayL, GlidingFrameTickTakesOneStepPerCall)
{
    DSPContext context;
    stk::DelayL line (&context, 0.0, 4095);
    line.prepare ({ 48000.0, 256, 1 });
    line.setGlide (true);
    line.setTargetDelay (100.0);

    const double k = 0.0010000000474974513 * 48000.0 * 512.0 / 11289600.0;
    StkFrames frames (64, 1);
    line.tick (frames, 0);
    EXPECT_DOUBLE_EQ (line.getDelay(), 100.0 * k);
    line.tick (frames, 0);
    const double first = 100.0 * k;
    EXPECT_DOUBLE_EQ (line.getDelay(), (100.0 - first) * k + first);
}

TEST (DelayL, SizedBeforeUseALinePrintsNothing)
{
    // Sized first, then given a long target: no warning at any point.
    DSPContext context;
    testing::internal::CaptureStderr();

    stk::DelayL line (&context, 0.0, 4095);
    line.prepare ({ 48000.0, 512, 2 });
    line.setMaximumDelay (44100);
    line.setGlide (true);
    line.setTargetDelay (6598.48);
    for (int n = 0; n < 48000; ++n)
        line.tick (0.1);

    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}

// The audio thread never prints: a target out of reach is corrected without a word when a glide
// reaches it, when it is set without glide and when the glide is settled. The sizing call that
// still leaves it out of reach says so, once.
TEST (DelayL, TargetsOutOfReachAreCorrectedSilentlyAndReportedWhereTheLineIsSized)
{
    for (const bool glide : { false, true })
    {
        SCOPED_TRACE (glide ? "gliding" : "not gliding");
        DSPContext context;
        stk::DelayL line (&context, 0.0, 100);
        line.prepare ({ 48000.0, 512, 1 });
        line.setGlide (glide);

        testing::internal::CaptureStderr();
        line.setTargetDelay (500.0);
        for (int n = 0; n < 20000; ++n)
            line.tick (0.1);
        const double tooLong = line.getDelay();
        line.setTargetDelay (-3.0);
        for (int n = 0; n < 20000; ++n)
            line.tick (0.1);
        const double belowZero = line.getDelay();
        line.setTargetDelay (std::numeric_limits<double>::quiet_NaN());
        line.settleGlide();
        line.tick (0.1);
        line.setTargetDelay (500.0);
        line.settleGlide();
        line.tick (0.1);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ (tooLong, 100.0);
        EXPECT_EQ (belowZero, 0.0);
        EXPECT_EQ (line.getDelay(), 100.0);

        testing::internal::CaptureStderr();
        line.setMaximumDelay (200);
        line.setMaximumDelay (1000);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), tooBig);
    }
}

// A plain line silenced gradually takes none of the shortcuts that would read its stale memory
// (reading ahead, clocked runs) until it is clean, and its taps and their histories read what a
// fully cleared line's would, across the clear and the wrap of the memory.
TEST (DelayL, APlainLineClearingGraduallyReadsItsTapsAndHistoriesAsAClearedLine)
{
    DSPContext context;
    stk::DelayL gradual (&context, 30.0, 99), full (&context, 30.0, 99);
    writeRamp (gradual, 150);
    writeRamp (full, 150);

    gradual.clearGradually();
    full.clear();
    EXPECT_TRUE (gradual.isClearing());
    double ahead[4];
    EXPECT_FALSE (gradual.readAhead (4, ahead));
    stk::DelayL::ClockedRun run;
    EXPECT_FALSE (gradual.startClockedRun (run));

    for (const auto& [tap, count] : { std::pair { 0, 20 }, { 5, 30 }, { 40, 45 }, { 90, 9 }, { 10, 1 } })
    {
        std::vector<double> seen;
        for (int i = 0; i < count; ++i)
        {
            const double x = 1000.0 + (double) seen.size() + 100.0 * tap;
            EXPECT_EQ (gradual.tick (x), full.tick (x));
            seen.push_back (gradual.tapOut (tap));
            ASSERT_EQ (seen.back(), full.tapOut (tap)) << "tap " << tap << ", tick " << i;
        }

        std::vector<double> history ((size_t) count, -1.0);
        gradual.forEachHistoryPiece (tap, count, [&history] (const double* piece, int at, int n)
                                     { std::copy (piece, piece + n, history.begin() + at); });
        EXPECT_EQ (history, seen) << "tap " << tap << ", " << count << " ticks";
    }

    // 105 ticks have been written since the clear: the line is clean and takes its shortcuts again.
    EXPECT_FALSE (gradual.isClearing());
    EXPECT_TRUE (gradual.startClockedRun (run));
}

// The same input and the same sequence of gliding delays on two lines, sample for sample.
template <typename A, typename B>
long countMismatches (A& a, B& b, const std::vector<double>& delays, long ticks, bool singleInputs)
{
    long mismatches = 0;
    for (long i = 0; i < ticks; ++i)
    {
        if (i % 512 == 0)
        {
            const double d = delays[(std::size_t) (i / 4096) % delays.size()];
            a.setTargetDelay (d);
            b.setTargetDelay (d);
        }
        double x = std::sin ((double) i * 0.0123) * 0.7 + std::sin ((double) i * 0.00031) * 0.2;
        if (singleInputs)
            x = (double) (float) x;
        const double ya = a.tick (x), yb = b.tick (x);
        if (std::memcmp (&ya, &yb, sizeof (double)) != 0)
            ++mismatches;
    }
    return mismatches;
}

TEST (DelayL, AShortMemoryWithTheFullLengthsReadPositionSoundsExactlyLikeTheFullLine)
{
    // The delay module's offset lines keep one second of an 18-second line's memory. Their read
    // position must round exactly as the long line's does, all the way round its write cycle,
    // with fractional delays of every size up to the reach and the read position wrapping.
    for (double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        DSPContext context;
        const auto length = static_cast<unsigned long> (18.0 * rate);
        const auto reach = static_cast<unsigned long> (std::ceil (rate));
        stk::WindowedDelayL full (&context, 1.0, length), windowed (&context, 1.0, 4095);
        windowed.setReach (reach);
        windowed.setMaximumDelay (length);
        EXPECT_EQ (windowed.getMemorySize(), reach + 2);
        EXPECT_EQ (windowed.getMaximumDelay(), length);
        for (auto* line : { &full, &windowed })
        {
            line->prepare ({ rate, 512, 1 });
            line->setGlide (true);
        }

        const std::vector<double> delays { 1.0, 0.3 * rate + 0.123456789, 2.5, rate, 1000.0 / 3.0, rate - 0.75, 77.000001 };
        EXPECT_EQ (countMismatches (full, windowed, delays, (long) length + (long) rate * 2, false), 0);
    }
}

// A gliding line skips recomputing its read position once it has settled on its target, and so
// does a line without glide whose owner sets the same delay before every tick. A line whose read
// position is recomputed from the delay before every tick must agree with them bit for bit, all
// the way round the write cycle, wrapped or not.
template <typename Line>
void expectSettledLinesMatchRecomputedOnes (Line& glider, Line& reference, double length, double cycle, double rate,
                                            bool glide = true)
{
    for (auto* line : { &glider, &reference })
        line->prepare ({ rate, 512, 1 });
    glider.setGlide (glide);

    juce::Random random (99);
    const double delays[] { 3.0, 0.25, 1.0e-9, 17.999999999999, 0.5 * length + 0.123456789, length - 1.0,
                            length - 1.75, 4096.0 + 1.0 / 3.0, 1000.0 * random.nextDouble(), length * random.nextDouble() };
    const long hold = (long) cycle + 7919; // each delay sees the whole write cycle
    long mismatches = 0;
    for (long i = 0; i < hold * (long) std::size (delays); ++i)
    {
        if (i % hold == 0)
            glider.setTargetDelay (std::min (delays[i / hold], length - 1.0));

        const double x = std::sin ((double) i * 0.0123) + 0.25 * std::sin ((double) i * 0.00017);
        if (! glide)
            glider.setTargetDelay (std::min (delays[i / hold], length - 1.0));
        const double a = glider.tick (x);
        reference.setDelay (glider.getDelay());
        const double b = reference.tick (x);
        if (std::memcmp (&a, &b, sizeof (double)) != 0 && ++mismatches < 5)
            ADD_FAILURE() << "tick " << i << ", delay " << glider.getDelay() << ": " << a << " against " << b;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (DelayL, ASettledGlidingLineReadsExactlyWhereRecomputingWouldRead)
{
    DSPContext context;
    for (unsigned long maximum : { 4095ul, 44100ul, 864000ul })
    {
        SCOPED_TRACE (maximum);
        for (const bool glide : { true, false })
        {
            stk::DelayL glider (&context, 0.0, maximum), reference (&context, 0.0, maximum);
            expectSettledLinesMatchRecomputedOnes (glider, reference, (double) maximum + 1.0, (double) maximum + 1.0,
                                                   48000.0, glide);
        }
    }

    // A windowed line keeps only its reach; its delays stay within it.
    stk::WindowedDelayL glider (&context, 0.0, 4095), reference (&context, 0.0, 864000);
    glider.setReach (48000);
    glider.setMaximumDelay (864000);
    expectSettledLinesMatchRecomputedOnes (glider, reference, 48001.0, 864001.0, 48000.0);
}

TEST (DelayL, ASinglePrecisionMemoryKeepsSinglePrecisionInputsExactly)
{
    DSPContext context;
    stk::DelayL wide (&context, 0.0, 48000);
    stk::SingleDelayL narrow (&context, 0.0, 48000);
    wide.prepare ({ 48000.0, 512, 1 });
    narrow.prepare ({ 48000.0, 512, 1 });
    wide.setGlide (true);
    narrow.setGlide (true);

    const std::vector<double> delays { 480.25, 12345.678, 47999.0, 3.0 };
    EXPECT_EQ (countMismatches (wide, narrow, delays, 150000, true), 0);
}

// Eighteen-second lines at 48 and 192 kHz, full of old signal; after the clear the read position
// sweeps from near the write position to the far end of the memory and back, so it reads stale,
// zeroed and freshly written slots alike.
template <typename Line>
void expectGradualClearSoundsLikeAFullClear()
{
    for (double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        DSPContext context;
        const auto length = static_cast<unsigned long> (18.0 * rate);
        Line full (&context, 10.0, length), gradual (&context, 10.0, length);
        for (auto* line : { &full, &gradual })
        {
            line->prepare ({ rate, 512, 1 });
            line->setGlide (true);
        }

        juce::Random random (42);
        for (unsigned long i = 0; i < length + 1000; ++i)
        {
            const double x = (double) (float) (random.nextDouble() - 0.5);
            full.tick (x);
            gradual.tick (x);
        }

        full.clear();
        gradual.clearGradually();
        EXPECT_TRUE (gradual.isClearing());

        const double delays[] { 3.5, (double) length - 2.0, 1000.25, (double) length * 0.5 + 0.75 };
        long mismatches = 0;
        const long total = (long) length + (long) length / 4;
        for (long i = 0; i < total; ++i)
        {
            if (i % 512 == 0)
            {
                const double d = delays[(i / 300000) % 4];
                full.setTargetDelay (d);
                gradual.setTargetDelay (d);
                gradual.continueClearing (512 * 8);
            }
            const double x = (i % 97 == 0) ? 0.0 : (double) (float) std::sin ((double) i * 0.001);
            const double a = full.tick (x), b = gradual.tick (x);
            if (std::memcmp (&a, &b, sizeof (double)) != 0)
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0);
        EXPECT_FALSE (gradual.isClearing());
    }
}

TEST (DelayL, AGradualClearSoundsExactlyLikeAFullClear)
{
    {
        SCOPED_TRACE ("windowed line");
        expectGradualClearSoundsLikeAFullClear<stk::WindowedDelayL>();
    }
    {
        SCOPED_TRACE ("plain line");
        expectGradualClearSoundsLikeAFullClear<stk::DelayL>();
    }
    {
        SCOPED_TRACE ("single-precision line");
        expectGradualClearSoundsLikeAFullClear<stk::SingleDelayL>();
    }
}

// A line without glide that was given the same delay several times has settled there; turning
// glide on afterwards must still glide from wherever the glide smoother stands, exactly as a line
// that was given the delay once.
TEST (DelayL, TurningGlideOnAfterRepeatedDelaysStillGlides)
{
    DSPContext context;
    stk::DelayL repeated (&context, 0.0, 4095), once (&context, 0.0, 4095);
    for (auto* line : { &repeated, &once })
        line->prepare ({ 48000.0, 512, 1 });

    for (int i = 0; i < 5; ++i)
    {
        repeated.setTargetDelay (300.5);
        repeated.tick (0.0);
    }
    once.setTargetDelay (300.5);
    for (int i = 0; i < 5; ++i)
        once.tick (0.0);

    for (auto* line : { &repeated, &once })
        line->setGlide (true);

    for (int i = 0; i < 2000; ++i)
    {
        const double x = std::sin (0.01 * i);
        ASSERT_EQ (repeated.tick (x), once.tick (x)) << "tick " << i;
        ASSERT_EQ (repeated.getDelay(), once.getDelay());
    }
    EXPECT_NE (once.getDelay(), 300.5); // still on its way from the smoother's start
}

// Runs of ticks give what single ticks give: an allpass around the line (the input depends on the
// previous output), delays that glide, settle and change again, a windowed line with a gradual
// clear in between, and runs that start and end anywhere in the settled spans (the glide is fast
// enough at this block size to settle within a run).
template <typename Line>
void expectRunsMatchSingleTicks (Line& runs, Line& single)
{
    const double delays[] { 700.25, 700.25, 12.5, 3000.0 + 1.0 / 3.0, 1.0 };
    const int runLengths[] { 1, 37, 256, 3000, 5 };
    long time = 0;

    for (int step = 0; step < 60; ++step)
    {
        const double delay = delays[step % 5];
        runs.setTargetDelay (delay);
        single.setTargetDelay (delay);
        if (step == 31)
        {
            runs.clearGradually();
            single.clearGradually();
        }

        const int count = runLengths[(step * 3) % 5];
        std::vector<double> fromRuns ((size_t) count), fromTicks ((size_t) count);
        const auto input = [&time] (int i, double previous) { return std::sin (0.01 * (double) (time + i)) + 0.5 * previous; };

        runs.tickEach (count, input, [&] (int i, double out) { fromRuns[(size_t) i] = out; });
        for (int i = 0; i < count; ++i)
            fromTicks[(size_t) i] = single.tick (input (i, single.lastOut()));
        time += count;

        ASSERT_EQ (fromRuns, fromTicks) << "step " << step;
    }
}

TEST (DelayL, RunsOfTicksGiveWhatSingleTicksGive)
{
    DSPContext context;
    {
        stk::DelayL runs (&context, 0.0, 4095), single (&context, 0.0, 4095);
        for (auto* line : { &runs, &single })
        {
            line->prepare ({ 48000.0, 4096, 1 });
            line->setGlide (true);
        }
        expectRunsMatchSingleTicks (runs, single);
    }
    {
        stk::WindowedDelayL runs (&context, 1.0, 4095), single (&context, 1.0, 4095);
        for (auto* line : { &runs, &single })
        {
            line->setReach (4000);
            line->setMaximumDelay (5000);
            line->prepare ({ 48000.0, 4096, 1 });
            line->setGlide (true);
        }
        expectRunsMatchSingleTicks (runs, single);
    }
}

// A settled line read ahead for a stretch and then given the stretch's inputs ends exactly where
// a line ticked through it does, with the same outputs, across the wrap of its memory. It refuses
// while it glides and when the stretch is not shorter than the delay (the reads would meet the
// stretch's own inputs).
TEST (DelayL, ReadingAheadGivesWhatTickingGives)
{
    DSPContext context;
    stk::DelayL ahead (&context, 0.0, 999), ticked (&context, 0.0, 999);
    for (auto* line : { &ahead, &ticked })
    {
        line->prepare ({ 48000.0, 4096, 1 });
        line->setGlide (true);
    }

    long time = 0;
    const auto input = [&time] (int i) { return std::sin (0.37 * (double) (time + i)); };

    int accepted = 0;
    for (const double delay : { 300.25, 256.0, 37.5, 900.0 + 1.0 / 7.0 })
    {
        for (auto* line : { &ahead, &ticked })
            line->setTargetDelay (delay);

        for (int stretch = 0; stretch < 120; ++stretch)
        {
            const int count = stretch % 3 == 0 ? 1 : (stretch % 3 == 1 ? 255 : 64);
            std::vector<double> outputs ((size_t) count), expected ((size_t) count), inputs ((size_t) count);
            for (int i = 0; i < count; ++i)
                inputs[(size_t) i] = input (i);

            const bool glidingOrShort = ahead.getDelay() != delay || (double) count >= delay;
            if (ahead.readAhead (count, outputs.data()))
            {
                ++accepted;
                ASSERT_FALSE (glidingOrShort) << "delay " << delay << ", stretch of " << count;
                ahead.writeAhead (count, inputs.data(), outputs.back());
            }
            else
            {
                for (int i = 0; i < count; ++i)
                    outputs[(size_t) i] = ahead.tick (inputs[(size_t) i]);
            }

            for (int i = 0; i < count; ++i)
                expected[(size_t) i] = ticked.tick (inputs[(size_t) i]);
            time += count;

            ASSERT_EQ (outputs, expected) << "delay " << delay << ", stretch " << stretch;
            ASSERT_EQ (ahead.lastOut(), ticked.lastOut());
        }
    }
    EXPECT_GT (accepted, 40);
}

// Two lines ticked side by side give what each gives ticked alone, with inputs that depend on
// their previous outputs, delays that glide, settle and change, and settled spans that end at
// different ticks in the two lines.
TEST (DelayL, PairsOfLinesGiveWhatEachGivesAlone)
{
    DSPContext context;
    stk::DelayL pairA (&context, 0.0, 4095), pairB (&context, 0.0, 2000), aloneA (&context, 0.0, 4095), aloneB (&context, 0.0, 2000);
    for (auto* line : { &pairA, &pairB, &aloneA, &aloneB })
    {
        line->prepare ({ 48000.0, 4096, 1 });
        line->setGlide (true);
    }

    const std::pair<double, double> delays[] { { 700.25, 33.5 }, { 700.25, 1999.0 }, { 12.0 + 1.0 / 3.0, 1000.0 }, { 4000.0, 1.0 } };
    const int counts[] { 1, 37, 256, 3000 };
    long time = 0;

    for (int step = 0; step < 40; ++step)
    {
        const auto [delayA, delayB] = delays[step % 4];
        pairA.setTargetDelay (delayA);
        aloneA.setTargetDelay (delayA);
        pairB.setTargetDelay (delayB);
        aloneB.setTargetDelay (delayB);

        const int count = counts[(step * 3) % 4];
        const auto inputA = [&time] (int i, double previous) { return std::sin (0.01 * (double) (time + i)) - 0.6 * previous; };
        const auto inputB = [&time] (int i, double previous) { return std::cos (0.03 * (double) (time + i)) + 0.4 * previous; };

        std::vector<double> pairedA, pairedB, expectedA, expectedB;
        stk::DelayL::tickEachPair (pairA, pairB, count,
                                   [&] (int i, DoublePair previous)
                                   {
                                       pairedA.push_back (previous.first());
                                       pairedB.push_back (previous.second());
                                       return DoublePair::of (inputA (i, previous.first()), inputB (i, previous.second()));
                                   });
        for (int i = 0; i < count; ++i)
        {
            expectedA.push_back (aloneA.lastOut());
            expectedB.push_back (aloneB.lastOut());
            aloneA.tick (inputA (i, aloneA.lastOut()));
            aloneB.tick (inputB (i, aloneB.lastOut()));
        }
        time += count;

        ASSERT_EQ (pairedA, expectedA) << "step " << step;
        ASSERT_EQ (pairedB, expectedB) << "step " << step;
        ASSERT_EQ (pairA.lastOut(), aloneA.lastOut());
        ASSERT_EQ (pairB.lastOut(), aloneB.lastOut());
    }
}
