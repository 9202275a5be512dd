#include <gtest/gtest.h>

#include "dsp/toolkit/DSPContext.h"
#include "dsp/toolkit/MSmoother.h"
#include "dsp/toolkit/OnePoleHP.h"
#include "dsp/toolkit/OnePoleLP.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The time limited to 1e-6 ... 0.1 and held in single precision, scaled by rate x block / (44100 x 256).
double expectedCoefficient (float limitedTime, double rate, double blockSize)
{
    return double (limitedTime) * rate * blockSize / 11289600.0;
}
} // namespace

TEST (MSmoother, CoefficientFollowsTimeLimitsAndSpec)
{
    struct Case
    {
        const char* name;
        double previousTime;
        double newTime;
        double rate;
        juce::uint32 blockSize;
        double expected;
    };

    const Case cases[] = {
        { "default spec: the limited time itself", 0.02, 0.001, 44100.0, 256, 0.0010000000474974513 },
        { "time above the maximum uses 0.1", 0.02, 5.0, 44100.0, 256, 0.10000000149011612 },
        { "time below the minimum uses 1e-6", 0.02, 1e-9, 44100.0, 256, 9.999999974752427e-07 },
        { "zero keeps the stored time", 0.02, 0.0, 44100.0, 256, double (0.02f) },
        { "negative keeps the stored time", 0.02, -3.0, 44100.0, 256, double (0.02f) },
        { "NaN keeps the stored time", 0.02, notANumber, 44100.0, 256, double (0.02f) },
        { "48 kHz, 512 samples", 0.02, 0.001, 48000.0, 512, expectedCoefficient (0.001f, 48000.0, 512.0) },
        { "44.1 kHz, 512 samples", 0.02, 0.001, 44100.0, 512, expectedCoefficient (0.001f, 44100.0, 512.0) },
        { "192 kHz, 4096 samples, short time", 0.02, 0.001, 192000.0, 4096, expectedCoefficient (0.001f, 192000.0, 4096.0) },
        // A coefficient above 1 would overshoot and diverge; it is held at 1.
        { "48 kHz, 4096 samples, time 0.1", 0.02, 0.1, 48000.0, 4096, 1.0 },
        { "44.1 kHz, 65536 samples, time 0.01", 0.02, 0.01, 44100.0, 65536, 1.0 },
        { "block size 0 counts as 1", 0.02, 0.05, 44100.0, 0, expectedCoefficient (0.05f, 44100.0, 1.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MSmoother smoother;
        smoother.setSpec ({ c.rate, c.blockSize, 1 });
        smoother.setTime (c.previousTime);
        smoother.setTime (c.newTime);
        EXPECT_DOUBLE_EQ (smoother.getCoefficient(), c.expected);
    }
}

TEST (MSmoother, SetSpecRecomputesFromTheStoredTime)
{
    MSmoother smoother;
    smoother.setTime (0.001);
    EXPECT_DOUBLE_EQ (smoother.getCoefficient(), 0.0010000000474974513);

    smoother.setSpec ({ 48000.0, 512, 2 });
    EXPECT_DOUBLE_EQ (smoother.getCoefficient(), 0.0010000000474974513 * 48000.0 * 512.0 / 11289600.0);

    smoother.setSpec ({ 44100.0, 256, 2 });
    EXPECT_DOUBLE_EQ (smoother.getCoefficient(), 0.0010000000474974513);
}

TEST (MSmoother, StepsByTheCoefficientAndSnapsWithinOneMillionth)
{
    MSmoother smoother;
    smoother.setTime (0.1); // coefficient 0.10000000149011612 at the default spec
    const double k = 0.10000000149011612;

    double expected = 0.0;
    for (int n = 0; n < 5; ++n)
    {
        expected = (2.0 - expected) * k + expected;
        EXPECT_DOUBLE_EQ (smoother.getNextValue (2.0), expected) << "step " << n;
    }

    // 5e-7 away: one step closes part of the gap, the rest is under the threshold, so it snaps.
    smoother.setCurrentValue (1.0);
    EXPECT_EQ (smoother.getNextValue (1.0 + 5e-7), 1.0 + 5e-7);

    smoother.setCurrentValue (-3.0);
    EXPECT_EQ (smoother.getNextValue (-3.0 - 5e-7), -3.0 - 5e-7);

    // 2e-6 away: the step leaves about 1.8e-6, above the threshold: no snap yet.
    smoother.setCurrentValue (0.0);
    EXPECT_DOUBLE_EQ (smoother.getNextValue (2e-6), 2e-6 * k);
}

TEST (MSmoother, FullCoefficientReachesTheTargetWithoutOvershoot)
{
    // 4096-sample host blocks at 48 kHz with the fastest time, stepped once per block.
    MSmoother smoother;
    smoother.setSpec ({ 48000.0, 4096, 2 });
    smoother.setTime (0.1);

    for (int block = 0; block < 50; ++block)
        EXPECT_EQ (smoother.getNextValue (1.0), 1.0);

    for (int block = 0; block < 50; ++block)
        EXPECT_EQ (smoother.getNextValue (-0.5), -0.5);
}

TEST (MSmoother, ReachesTheTargetExactlyAfterTheExpectedNumberOfSteps)
{
    // The remaining distance shrinks by (1 - k) per step and snaps once below 1e-6:
    // from 1 with k = 0.001..., after n steps it is (1 - k)^n.
    MSmoother smoother;
    smoother.setTime (0.001);
    const double k = smoother.getCoefficient();
    const int snapStep = int (std::ceil (std::log (1e-6) / std::log (1.0 - k)));

    int steps = 0;
    while (smoother.getNextValue (1.0) != 1.0 && steps < 100000)
        ++steps;

    EXPECT_NEAR (steps + 1, snapStep, 1);
    EXPECT_EQ (smoother.getCurrentValue(), 1.0);
}

// The engine's glides: stepped per sample or per block, a glide leaves the same share of its
// distance after the same time in seconds, whatever the rate and block size; at 48 kHz with
// 512-sample blocks each step is the fraction the spec gives there, bit for bit.
TEST (MSmoother, EngineGlidesTakeTheSameSecondsAtEveryRateAndBlockSize)
{
    constexpr float time = 0.001f;
    const double referenceFraction = expectedCoefficient (time, 48000.0, 512.0);

    for (const juce::uint32 maximumBlock : { 1u, 64u, 512u, 8192u })
    {
        MSmoother perSample;
        perSample.setSpec ({ 48000.0, maximumBlock, 2 }, MSmoother::Pace::perSample);
        perSample.setTime (time);
        EXPECT_EQ (perSample.getCoefficient(), referenceFraction) << maximumBlock;
    }

    MSmoother perBlock;
    perBlock.setSpec ({ 48000.0, 4096, 2 }, MSmoother::Pace::perBlock);
    perBlock.setTime (time);
    EXPECT_EQ (perBlock.getNextValueForBlock (1.0, 512), referenceFraction);

    struct Setting
    {
        double rate;
        int blockSize;
    };
    const Setting settings[] { { 8000.0, 1 }, { 22050.0, 512 }, { 44100.0, 32 }, { 48000.0, 64 },
                               { 48000.0, 512 }, { 96000.0, 4096 }, { 384000.0, 8192 } };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (juce::String (s.rate) + " Hz, blocks of " + juce::String (s.blockSize));
        const juce::dsp::ProcessSpec spec { s.rate, (juce::uint32) s.blockSize, 2 };

        // Per sample: 100 ms of steps leave (1 - reference fraction) ^ 4800 of the distance.
        MSmoother sampleSmoother;
        sampleSmoother.setSpec (spec, MSmoother::Pace::perSample);
        sampleSmoother.setTime (time);
        const int samples = (int) std::lround (0.1 * s.rate);
        for (int i = 0; i < samples; ++i)
            sampleSmoother.getNextValue (1.0);
        EXPECT_NEAR (1.0 - sampleSmoother.getCurrentValue(), std::pow (1.0 - referenceFraction, 4800.0), 1e-9);

        // Per block, with a slow time and a short last block: after t seconds the distance left
        // is (1 - fraction) ^ (t / (512 / 48000)), the fraction being the reference one per block.
        MSmoother blockSmoother;
        blockSmoother.setSpec (spec, MSmoother::Pace::perBlock);
        blockSmoother.setTime (0.01);
        const double blockFraction = expectedCoefficient (0.01f, 48000.0, 512.0);
        const int total = (int) std::lround (0.3 * s.rate);
        for (int start = 0; start < total; start += s.blockSize)
            blockSmoother.getNextValueForBlock (1.0, std::min (s.blockSize, total - start));
        const double seconds = total / s.rate;
        EXPECT_NEAR (1.0 - blockSmoother.getCurrentValue(), std::pow (1.0 - blockFraction, seconds * 48000.0 / 512.0), 1e-9);
    }
}

// The editor's widgets keep the fraction the spec gives per step, at any rate and block size.
TEST (MSmoother, WidgetSmoothersKeepTheirFractionPerStep)
{
    MSmoother widget;
    widget.setSpec ({ 44100.0, 1024, 1 });
    widget.setTime (0.1);
    EXPECT_DOUBLE_EQ (widget.getCoefficient(), expectedCoefficient (0.1f, 44100.0, 1024.0));
    EXPECT_DOUBLE_EQ (widget.getNextValueForBlock (1.0, 17), expectedCoefficient (0.1f, 44100.0, 1024.0));
}

//==============================================================================
TEST (OnePoleLP, StepsTowardTheInputByOneMinusA)
{
    DSPContext context;
    OnePoleLP filter (&context);

    // a = 1 (default): the state holds forever.
    filter.setState (0.75);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ (filter.tick (10.0), 0.75);

    // a = 0.75 from 0 on a unit step: state = 1 - 0.75^n.
    filter.setCoefficient (0.75);
    filter.setState (0.0);
    const double expected[] = { 0.25, 0.4375, 0.578125, 0.68359375 };
    for (const double y : expected)
        EXPECT_EQ (filter.tick (1.0), y);
    EXPECT_EQ (filter.getState(), expected[3]);
}

TEST (OnePoleLP, CutoffCoefficientGivesTheExpectedCorner)
{
    // a = exp(-2 pi fc / rate): at fc the gain of the one-pole is |1 - a| / |1 - a e^-jw|.
    DSPContext context;
    OnePoleLP filter (&context);
    const double rate = 44100.0;
    const double cutoff = 1000.0;
    const double a = std::exp (-6.283185307179586 * cutoff / rate);
    filter.setCoefficient (a);

    const double w = 2.0 * M_PI * cutoff / rate;
    const double expectedGain = (1.0 - a) / std::sqrt (1.0 - 2.0 * a * std::cos (w) + a * a);

    double peak = 0.0;
    for (int n = 0; n < 44100; ++n)
    {
        const double y = filter.tick (std::sin (w * n));
        if (n > 22050)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, expectedGain, 1e-3);
}

TEST (OnePoleHP, RemovesTheLowPassPartInSinglePrecision)
{
    DSPContext context;
    OnePoleHP filter (&context);

    // The coefficient is held in single precision.
    filter.setCoefficient (0.1);
    EXPECT_EQ (filter.getCoefficient(), 0.1f);

    // a = 0.75 on a unit step: low = 1 - 0.75^n, output 0.75^n (all exact in single precision).
    filter.setCoefficient (0.75);
    filter.setState (0.0f);
    const float expected[] = { 0.75f, 0.5625f, 0.421875f, 0.31640625f };
    for (const float y : expected)
        EXPECT_EQ (filter.tick (1.0f), y);
    EXPECT_EQ (filter.getState(), 1.0f - 0.31640625f);
}

TEST (OnePoleHP, RoundsTheProductAndTheNewStateToSinglePrecision)
{
    // One step from state s with coefficient a: low = float((1 - a) x + float(a s)).
    struct Case
    {
        float a;
        float state;
        float x;
    };

    const Case cases[] = {
        { float (std::exp (-6.283185307179586 * 50.0 / 44100.0)), 0.3333333f, 0.7f },
        { float (std::exp (-6.283185307179586 * 50.0 / 48000.0)), -0.123456f, 1.0e-3f },
        { 0.9f, 1.0e7f, 3.0f },
    };

    for (const auto& c : cases)
    {
        DSPContext context;
        OnePoleHP filter (&context);
        filter.setCoefficient (c.a);
        filter.setState (c.state);

        const float product = c.a * c.state;
        const float low = float ((1.0 - double (c.a)) * double (c.x) + double (product));
        EXPECT_EQ (filter.tick (c.x), c.x - low);
        EXPECT_EQ (filter.getState(), low);
    }
}

TEST (OnePoleHP, BlocksDirectCurrent)
{
    DSPContext context;
    OnePoleHP filter (&context);
    filter.setCoefficient (std::exp (-6.283185307179586 * 50.0 / 44100.0));

    float y = 1.0f;
    for (int n = 0; n < 44100; ++n)
        y = filter.tick (0.5f);
    EXPECT_NEAR (y, 0.0f, 1e-5f);
}
