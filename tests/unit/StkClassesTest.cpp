/*
 * Tests the stk toolkit classes one at a time against plain reference computations. StkFrames is
 * checked for layout and for when resize keeps or replaces its storage. Iir is run next to
 * differenceEquation, and its state is traced across coefficient changes and errors. Effect mix
 * clamping is checked together with its exact warning text. SineWave is checked for its table,
 * stepping, interpolation, pair ticking and sample-rate changes. Every filter or oscillator gets
 * its own DSPContext, so no case depends on another.
 */
#include <gtest/gtest.h>

#include "dsp/toolkit/DSPContext.h"
#include "dsp/toolkit/Effect.h"
#include "dsp/toolkit/Iir.h"
#include "dsp/toolkit/SineWave.h"
#include "dsp/toolkit/StkError.h"
#include "dsp/toolkit/StkFrames.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Straight evaluation of y[n] = (sum b[i] x[n-i] - sum_{i>=1} a[i] y[n-i]) / a[0].
std::vector<double> differenceEquation (const std::vector<double>& b, const std::vector<double>& a,
                                        const std::vector<double>& x, double gain = 1.0)
{
    // Both sums stop at i <= n, so samples before the start count as zero: a filter at rest.
    std::vector<double> y (x.size(), 0.0);

    for (std::size_t n = 0; n < x.size(); ++n)
    {
        double acc = 0.0;
        for (std::size_t i = 0; i < b.size() && i <= n; ++i)
            acc += b[i] * gain * x[n - i];
        for (std::size_t i = 1; i < a.size() && i <= n; ++i)
            acc -= a[i] * y[n - i];
        // Dividing the whole sum by a[0] is the same normalisation that the filter's a[0] check
        // guards.
        y[n] = acc / a[0];
    }

    return y;
}

std::vector<double> testSignal (std::size_t length)
{
    std::vector<double> x (length, 0.0);
    x[0] = 1.0; // impulse, then a sine and a step so every coefficient matters
    for (std::size_t n = 1; n < length; ++n)
        x[n] = 0.5 * std::sin (0.37 * double (n)) + (n > length / 2 ? 0.25 : 0.0);
    return x;
}

std::vector<double> runIir (stk::Iir& filter, const std::vector<double>& x)
{
    std::vector<double> y;
    for (const double value : x)
        y.push_back (filter.tick (value));
    return y;
}

double tableEntry (int i)
{
    // Entry i of a 2048-step period. The tests compare these values with EXPECT_EQ, so they must
    // match the table bit for bit.
    return std::sin (i * 6.28318530717958 * (1.0 / 2048.0));
}

// Effect cannot be used directly; this subclass gives it an empty clear and keeps its constructor.
class TestEffect : public stk::Effect
{
public:
    using Effect::Effect;
    ~TestEffect() override = default;
    void clear() override {}
};
} // namespace

//==============================================================================
TEST (StkFrames, DefaultIsEmptyWithoutStorage)
{
    StkFrames frames;
    EXPECT_EQ (frames.frames(), 0u);
    EXPECT_EQ (frames.channels(), 0u);
    EXPECT_EQ (frames.size(), 0u);
    EXPECT_EQ (frames.data(), nullptr);
}

TEST (StkFrames, ShrinkingKeepsStorageAndContentGrowingReallocatesExactly)
{
    // 4 frames by 2 channels holds 8 samples, filled 1 to 8 in interleaved order.
    StkFrames frames (4, 2);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = double (i + 1);
    EXPECT_EQ (frames (3, 1), 8.0); // frame 3, channel 1 at index 3 * 2 + 1

    const double* storage = frames.data();
    // 3 by 1 is 3 samples, which fits in the capacity of 8, so the buffer and its first three
    // values stay.
    frames.resize (3, 1);
    EXPECT_EQ (frames.data(), storage);
    EXPECT_EQ (frames.size(), 3u);
    EXPECT_EQ (frames.capacity(), 8u);
    EXPECT_EQ (frames[0], 1.0);
    EXPECT_EQ (frames[2], 3.0);

    // 2 by 2 is 4 samples, which also fits; the fill value overwrites each one.
    frames.resize (2, 2, -0.5); // fits: no allocation, every sample filled
    EXPECT_EQ (frames.data(), storage);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frames[i], -0.5);

    // 10 samples exceed the capacity of 8, so the new storage holds exactly 10 and all of it is
    // filled with 0.25.
    frames.resize (5, 2, 0.25);
    EXPECT_EQ (frames.size(), 10u);
    EXPECT_EQ (frames.capacity(), 10u);
    EXPECT_EQ (frames.frames(), 5u);
    EXPECT_EQ (frames.channels(), 2u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frames[i], 0.25);
}

//==============================================================================
TEST (StkIir, StartsAsPassThrough)
{
    DSPContext context;
    stk::Iir filter (&context);
    for (const double x : { 1.0, -0.25, 3.5 })
        EXPECT_EQ (filter.tick (x), x);
}

TEST (StkIir, FeedbackUsesThePreviousOutput)
{
    // y[n] = x[n] + 0.5 y[n-1]: impulse response 1, 0.5, 0.25, ...
    DSPContext context;
    stk::Iir filter (&context);
    filter.setCoefficients ({ 1.0 }, { 1.0, -0.5 });

    const double expected[] = { 1.0, 0.5, 0.25, 0.125, 0.0625 };
    double x = 1.0;
    for (const double y : expected)
    {
        // Exact equality holds because each expected value is a power of two.
        EXPECT_EQ (filter.tick (x), y);
        EXPECT_EQ (filter.lastOut(), y);
        x = 0.0;
    }
}

TEST (StkIir, DenominatorNormalisesByLeadingCoefficient)
{
    // a = {2, 1}, b = {1} becomes b = {0.5}, a = {2, 0.5}: y[n] = 0.5 x[n] - 0.5 y[n-1].
    DSPContext context;
    stk::Iir filter (&context);
    filter.setCoefficients ({ 1.0 }, { 2.0, 1.0 });

    const double expected[] = { 0.5, -0.25, 0.125, -0.0625 };
    double x = 1.0;
    for (const double y : expected)
    {
        EXPECT_EQ (filter.tick (x), y);
        x = 0.0;
    }
}

TEST (StkIir, MatchesTheDifferenceEquation)
{
    struct Case
    {
        const char* name;
        std::vector<double> b;
        std::vector<double> a;
    };

    // The cases cover numerators and denominators of unequal length and one with a[0] = 4, so
    // normalisation is exercised.
    const Case cases[] = {
        { "resonant low-pass, 3 + 3",
          { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 },
          { 1.0, -1.756724927511374, 0.9080592120760752 } },
        { "eighth-order low-pass",
          { 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252, 0.01781338547909389,
            0.011916614276706006, 0.0035167456678036435, 0.0003410959923962533, 6.65645917792087e-06 },
          { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445, 1.8582518032024018,
            0.3078982162978644, -0.4814563958537805, -0.07721597509005941 } },
        { "envelope follower", { 0.1, 0.0 }, { 1.0, -0.9 } },
        { "longer numerator", { 0.2, 0.3, -0.1, 0.05 }, { 1.0, -0.6 } },
        { "longer denominator", { 0.5 }, { 1.0, -0.5, 0.3, -0.1 } },
        { "unnormalised", { 1.0, 2.0, 1.0 }, { 4.0, -2.0, 1.0 } },
    };

    const auto x = testSignal (400);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DSPContext context;
        stk::Iir filter (&context);
        filter.setCoefficients (c.b, c.a);

        const auto expected = differenceEquation (c.b, c.a, x);
        const auto actual = runIir (filter, x);

        for (std::size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR (actual[n], expected[n], 1e-12 * (1.0 + std::abs (expected[n]))) << "sample " << n;
    }
}

TEST (StkIir, FrameTickFiltersOneChannelInPlace)
{
    DSPContext context;
    stk::Iir filter (&context);
    const std::vector<double> b { 0.3, 0.2 };
    const std::vector<double> a { 1.0, -0.7 };
    filter.setCoefficients (b, a);

    const auto x = testSignal (16);
    StkFrames frames (x.size(), 2);
    for (std::size_t f = 0; f < x.size(); ++f)
    {
        // Channel 0 holds 9 as a marker, to show that only the chosen channel is touched.
        frames (f, 0) = 9.0;
        frames (f, 1) = x[f];
    }

    filter.tick (frames, 1);

    const auto expected = differenceEquation (b, a, x);
    for (std::size_t f = 0; f < x.size(); ++f)
    {
        EXPECT_NEAR (frames (f, 1), expected[f], 1e-14);
        EXPECT_EQ (frames (f, 0), 9.0);
    }
    // lastOut is the last sample written into channel 1.
    EXPECT_EQ (filter.lastOut(), frames (x.size() - 1, 1));
}

TEST (StkIir, StateIsKeptForSameLengthAndClearedForNewLength)
{
    DSPContext context;

    // b = {0, 1} delays by one sample; the pending sample survives a same-length change.
    stk::Iir sameLength (&context);
    sameLength.setNumerator ({ 0.0, 1.0 });
    // The input of 1 is now pending in the delay line and the output is 0.
    EXPECT_EQ (sameLength.tick (1.0), 0.0);
    sameLength.setNumerator ({ 0.0, 2.0 });
    // Keeping the same length keeps the pending 1, so the next output is 2 × 1.
    EXPECT_EQ (sameLength.tick (0.0), 2.0);

    stk::Iir newLength (&context);
    newLength.setNumerator ({ 0.0, 1.0 });
    newLength.tick (1.0);
    // A new length clears the pending sample, so both following outputs are 0.
    newLength.setNumerator ({ 0.0, 2.0, 0.0 });
    EXPECT_EQ (newLength.tick (0.0), 0.0);
    EXPECT_EQ (newLength.tick (0.0), 0.0);

    // Feedback state likewise: y = x + 0.5 y[n-1], then the same length with 0.25.
    stk::Iir feedback (&context);
    feedback.setCoefficients ({ 1.0 }, { 1.0, -0.5 });
    feedback.tick (1.0);
    feedback.setDenominator ({ 1.0, -0.25 });
    // y[n-1] = 1 survives the change, so the output is 0.25 × 1.
    EXPECT_EQ (feedback.tick (0.0), 0.25);
    feedback.setDenominator ({ 1.0, -0.25, 0.0 });
    EXPECT_EQ (feedback.tick (0.0), 0.0);

    // clear silences everything, coefficients stay.
    feedback.tick (1.0);
    feedback.clear();
    EXPECT_EQ (feedback.lastOut(), 0.0);
    // After clear, an impulse gives 1 and then 0.25, which shows the {1, -0.25, 0} coefficients
    // were kept.
    EXPECT_EQ (feedback.tick (0.0), 0.0);
    EXPECT_EQ (feedback.tick (1.0), 1.0);
    EXPECT_EQ (feedback.tick (0.0), 0.25);
}

TEST (StkIir, InvalidCoefficientVectorsThrowType5)
{
    struct Case
    {
        const char* name;
        std::vector<double> b;
        std::vector<double> a;
        const char* message;
    };

    const Case cases[] = {
        { "empty numerator", {}, { 1.0 }, "Iir::setNumerator: coefficient vector must have size > 0!" },
        { "empty denominator", { 1.0 }, {}, "Iir::setDenominator: coefficient vector must have size > 0!" },
        { "zero leading coefficient", { 1.0 }, { 0.0, 0.5 }, "Iir::setDenominator: a[0] coefficient cannot == 0!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DSPContext context;
        // Keeps the error message off standard error while the throw itself is checked.
        context.printErrors (false);
        stk::Iir filter (&context);

        try
        {
            filter.setCoefficients (c.b, c.a);
            // Reached only if setCoefficients returned without throwing.
            ADD_FAILURE() << "no error thrown";
        }
        catch (const stk::StkError& error)
        {
            EXPECT_EQ (error.getType(), 5);
            EXPECT_EQ (error.getMessage(), c.message);
        }
    }
}

//==============================================================================
TEST (StkEffect, EffectMixIsLimitedWithWarnings)
{
    struct Case
    {
        double mix;
        double stored;
        const char* warning;
    };

    const Case cases[] = {
        { -0.5, 0.0, "\nEffect::setEffectMix: mix parameter is less than zero ... setting to zero!\n\n" },
        { 1.5, 1.0, "\nEffect::setEffectMix: mix parameter is greater than 1.0 ... setting to one!\n\n" },
        { 0.3, 0.3, "" },
        { 0.0, 0.0, "" },
        { 1.0, 1.0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        DSPContext context;
        TestEffect effect (&context);

        // The warning text must match exactly; an in-range mix must write nothing at all.
        testing::internal::CaptureStderr();
        effect.setEffectMix (c.mix);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), c.warning);
        EXPECT_EQ (effect.getEffectMix(), c.stored);
        // A new effect has a one-frame, two-channel last frame that reads 0.
        EXPECT_EQ (effect.lastFrame().frames(), 1u);
        EXPECT_EQ (effect.lastFrame().channels(), 2u);
        EXPECT_EQ (effect.lastOut (1), 0.0);
    }
}

//==============================================================================
TEST (StkSineWave, TableHoldsTheSineWithARepeatedEndPoint)
{
    const double* table = stk::SineWave::sineTable();

    for (const int i : { 0, 1, 256, 512, 1000, 1024, 1536, 2047 })
        EXPECT_EQ (table[i], tableEntry (i)) << "entry " << i;

    // The table has an entry at index 2048, one full period, within 1e-14 of entry 0.
    EXPECT_EQ (table[2048], tableEntry (2048));
    EXPECT_NEAR (table[2048], table[0], 1e-14);
    // Entry 512 is a quarter period, sin(π/2).
    EXPECT_NEAR (table[512], 1.0, 1e-15);
}

TEST (StkSineWave, QuarterTableStepsWrapInBothDirections)
{
    // At 44100 Hz, 11025 Hz gives an increment of 2048 * 11025 / 44100 = 512 table samples.
    struct Case
    {
        double frequency;
        int indices[6];
    };

    // A negative frequency steps backwards: 0 minus 512 wraps to 1536.
    const Case cases[] = {
        { 11025.0, { 0, 512, 1024, 1536, 0, 512 } },
        { -11025.0, { 0, 1536, 1024, 512, 0, 1536 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        DSPContext context;
        stk::SineWave oscillator (&context);
        oscillator.setFrequency (c.frequency);

        for (const int index : c.indices)
        {
            EXPECT_EQ (oscillator.tick(), stk::SineWave::sineTable()[index]);
            EXPECT_EQ (oscillator.lastOut(), stk::SineWave::sineTable()[index]);
        }
    }
}

// Two oscillators ticked side by side give what each gives alone, phases and last outputs
// included: slow and fast rates, rates with a fraction, a backwards one and one above a table per
// tick (which the pair hands to single ticks), over runs that wrap the table many times.
TEST (StkSineWave, APairTicksLikeTwoAlone)
{
    const std::pair<double, double> frequencies[] { { 2.1, 1.97 }, { 0.93, 1.3 }, { 11025.0, 3.0 },
                                                    { -440.0, 440.0 }, { 60000.0, 7.5 }, { 20000.0 / 3.0, 1.0e-3 } };
    for (const auto& [a, b] : frequencies)
    {
        SCOPED_TRACE (testing::Message() << a << " and " << b << " Hz");
        DSPContext context;
        stk::SineWave pairA (&context), pairB (&context), aloneA (&context), aloneB (&context);
        pairA.setFrequency (a);
        aloneA.setFrequency (a);
        pairB.setFrequency (b);
        aloneB.setFrequency (b);

        // The counts run one after another without a reset, so phase carried between calls is
        // compared too.
        for (const int count : { 1, 255, 4096, 17 })
        {
            std::vector<double> outA ((size_t) count), outB ((size_t) count);
            stk::SineWave::tickPair (pairA, pairB, count, outA.data(), outB.data());
            for (int i = 0; i < count; ++i)
            {
                // ASSERT_EQ demands identical doubles, not just close ones.
                ASSERT_EQ (outA[(size_t) i], aloneA.tick()) << "tick " << i;
                ASSERT_EQ (outB[(size_t) i], aloneB.tick()) << "tick " << i;
            }
            ASSERT_EQ (pairA.lastOut(), aloneA.lastOut());
            ASSERT_EQ (pairB.lastOut(), aloneB.lastOut());
        }
    }
}

TEST (StkSineWave, InterpolatesBetweenTableEntries)
{
    // Increment 0.25: 2048 * f / 44100 = 0.25 for f = 44100 / 8192.
    DSPContext context;
    stk::SineWave oscillator (&context);
    oscillator.setFrequency (44100.0 / 8192.0);

    const double* table = stk::SineWave::sineTable();
    for (int n = 0; n < 12; ++n)
    {
        // For example, n = 5 gives index 1 and fraction 0.25, so the expected value is a quarter
        // of the way from table[1] to table[2].
        const int index = n / 4;
        const double fraction = (n % 4) * 0.25;
        const double expected = table[index] + fraction * (table[index + 1] - table[index]);
        EXPECT_DOUBLE_EQ (oscillator.tick(), expected) << "tick " << n;
    }
}

TEST (StkSineWave, KeepsItsFrequencyAcrossRateChanges)
{
    struct Case
    {
        bool ignoreRateChange;
        double effectiveRate; // the rate at which the oscillator still produces 1 Hz
    };

    // Without the ignore flag the oscillator follows the new rate and stays at 1 Hz at 48000. With
    // it, the increment worked out at 44100 stays, so one cycle still takes 44100 samples.
    const Case cases[] = { { false, 48000.0 }, { true, 44100.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ignoreRateChange);
        DSPContext context;
        context.ignoreSampleRateChange (c.ignoreRateChange);
        stk::SineWave oscillator (&context);
        oscillator.setFrequency (1.0);

        // The rate changes after setFrequency, so the oscillator has to react to the change
        // itself.
        context.setSampleRate (48000.0);

        // The table is linearly interpolated: the error stays below (2 pi / 2048)^2 / 8.
        for (int n = 0; n < 48000; ++n)
        {
            const double expected = std::sin (2.0 * M_PI * n / c.effectiveRate);
            // (2π/2048)² / 8 is about 1.18e-6, which fits under the 1.5e-6 margin.
            ASSERT_NEAR (oscillator.tick(), expected, 1.5e-6) << "tick " << n;
        }
    }
}

TEST (StkSineWave, ResetRestartsThePhaseAndFrameTickFillsOneChannel)
{
    DSPContext context;
    stk::SineWave oscillator (&context);
    oscillator.setFrequency (11025.0);
    oscillator.tick();
    oscillator.tick();

    // Two ticks have moved the phase; after reset the frames below start again from table[0].
    oscillator.reset();
    EXPECT_EQ (oscillator.lastOut(), 0.0);

    StkFrames frames (4, 2);
    oscillator.tick (frames, 0);
    const double* table = stk::SineWave::sineTable();
    EXPECT_EQ (frames (0, 0), table[0]);
    EXPECT_EQ (frames (1, 0), table[512]);
    EXPECT_EQ (frames (2, 0), table[1024]);
    EXPECT_EQ (frames (3, 0), table[1536]);
    // Channel 1 is never written and keeps its 0.
    EXPECT_EQ (frames (1, 1), 0.0);
    EXPECT_EQ (oscillator.lastOut(), table[1536]);
}
