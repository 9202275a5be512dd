#include <gtest/gtest.h>

#include "dsp/toolkit/DSPContext.h"
#include "dsp/stages/K_748.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
double run (K_748& stage, double x, int channel = 0)
{
    stage.processSample (x, channel);
    return x;
}
} // namespace

TEST (K748, AmountSelectsTheRoutine)
{
    struct Case
    {
        float requested;
        float amount;
        bool shaping;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, false },
        { 0.0001f, 0.0f, false },
        { -0.5f, 0.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
        { 0.00011f, 0.00011f, true },
        { 0.3f, 0.3f, true },
        { 1.0f, 1.0f, true },
        { 5.0f, 1.0f, true },
    };
    DSPContext context;
    for (const auto& c : cases)
    {
        auto stage = makeK748 (&context);
        stage->setAmount (c.requested);
        EXPECT_EQ (stage->getAmount(), c.amount) << c.requested;
        EXPECT_EQ (stage->isShaping(), c.shaping) << c.requested;
    }
}

TEST (K748, PassThroughLeavesEverySampleBitForBit)
{
    DSPContext context;
    auto fresh = makeK748 (&context); // a new stage reads 0.5 but passes through
    auto off = makeK748 (&context);
    off->setAmount (0.0001f);
    EXPECT_FALSE (fresh->isShaping());
    EXPECT_EQ (fresh->getAmount(), 0.5f);

    for (double x : { 0.0, 1.0e-300, 0.1234567890123, -0.9, 3.5, -1.0e6 })
    {
        EXPECT_EQ (run (*fresh, x), x);
        EXPECT_EQ (run (*off, x), x);
    }
}

TEST (K748, SaturationCurve)
{
    // s = 10^(-0.2) in single precision; the cubic 1.5 b - 0.5 b^3 three times on the blended
    // input limited to -1 ... 1, then y = b s, plus (1 - a) x of the unshaped signal.
    EXPECT_EQ (K_748::outputScale, 0.63095737f);

    struct Case
    {
        float amount;
        double x, expected, tolerance;
    };
    const Case cases[] = {
        // Full amount: the result is the single-precision shaped value.
        { 1.0f, 1.0, 0.63095737f, 0.0 },
        { 1.0f, 10.0, 0.63095737f, 0.0 },
        { 1.0f, -1.0, -0.63095737f, 0.0 },
        { 1.0f, 0.1, 0.207178339f, 0.0 },
        { 1.0f, 0.01, 0.021288913f, 0.0 },
        { 1.0f, 0.0, 0.0, 0.0 },
        // Partial amounts add (1 - a) x in double.
        { 0.5f, 1.0, 1.115372479, 1.0e-9 },  // 0.6153725 shaped + 0.5 unshaped
        { 0.5f, 0.5, 0.701932341, 1.0e-9 },
        { 0.3f, 0.25, 0.332253054, 1.0e-9 },
        { 0.3f, -0.3, -0.397429261, 1.0e-9 },
        { 0.3f, 2.0, 2.027574480, 1.0e-9 },
    };

    DSPContext context;
    for (const auto& c : cases)
    {
        auto stage = makeK748 (&context);
        stage->setAmount (c.amount);
        for (int channel : { 0, 1 })
            EXPECT_NEAR (run (*stage, c.x, channel), c.expected, c.tolerance) << c.amount << " " << c.x;
    }
}

TEST (K748, SmallSignalGainAndCeiling)
{
    DSPContext context;
    auto stage = makeK748 (&context);
    stage->setAmount (1.0f);

    // Three passes of slope 1.5 at zero: 3.375 x 0.63095737 = 2.1295.
    EXPECT_NEAR (run (*stage, 1.0e-4) / 1.0e-4, 3.375 * 0.63095737, 1.0e-4);

    // Monotonic and never above the ceiling.
    double previous = -1.0;
    for (double x = -2.0; x <= 2.0; x += 0.001)
    {
        const double y = run (*stage, x);
        EXPECT_GE (y, previous - 1.0e-7) << x;
        EXPECT_LE (std::abs (y), double (0.63095737f)) << x;
        previous = y;
    }
}

// A block, shaped two samples at a time, gives what shaping each sample alone gives, bit for bit:
// across the curve, past the clamps, at non-finite inputs, for odd and even lengths.
TEST (K748, BlocksGiveTheSamplesOfSampleBySample)
{
    DSPContext context;
    juce::Random random (4);
    for (const float amount : { 1.0f, 0.37f, 0.001f })
        for (const int n : { 1, 2, 7, 64 })
        {
            auto stage = makeK748 (&context);
            stage->setAmount (amount);
            ASSERT_TRUE (stage->isShaping());

            juce::AudioBuffer<double> buffer (2, n);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, (2.0 * random.nextDouble() - 1.0) * 4.0);
            buffer.setSample (0, 0, std::numeric_limits<double>::quiet_NaN());
            buffer.setSample (1, n - 1, -std::numeric_limits<double>::infinity());

            auto expected = buffer;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    double x = expected.getSample (c, i);
                    stage->processSample (x, c);
                    expected.setSample (c, i, x);
                }

            juce::dsp::AudioBlock<double> block (buffer);
            stage->processBlock (block);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const double got = buffer.getSample (c, i), want = expected.getSample (c, i);
                    EXPECT_TRUE (std::memcmp (&got, &want, sizeof got) == 0) << amount << " " << n << " " << c << " " << i << ": " << got << " " << want;
                }
        }
}
