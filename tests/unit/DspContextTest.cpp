/*
 * Tests DSPContext's sample-rate handling, its notification of registered clients, its error
 * policy and its own random generator, which stk::Noise draws from. RateChangeRecorder logs every
 * rate notification it receives, tagged with its id, into a vector the test owns, so one log
 * records the order across several clients. seedLeadingTo reverses one step of the generator, so a
 * test can choose the exact next state, and with it the next output of Noise.
 */
#include <gtest/gtest.h>

#include "dsp/toolkit/DSPClient.h"
#include "dsp/toolkit/DSPContext.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/SineWave.h"
#include "dsp/toolkit/StkError.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One logged notification, compared field by field against the expected log.
struct RateChange
{
    int client;
    double newRate;
    double oldRate;

    bool operator== (const RateChange& other) const
    {
        return client == other.client && newRate == other.newRate && oldRate == other.oldRate;
    }
};

// Clients are not registered by construction here; each test calls addClient itself, and the log
// must outlive the recorder.
class RateChangeRecorder : public stk::DSPClient
{
public:
    RateChangeRecorder (DSPContext* context, int idToUse, std::vector<RateChange>& logToUse)
        : DSPClient (context), id (idToUse), log (logToUse) {}
    ~RateChangeRecorder() override = default;

    void sampleRateChanged (double newRate, double oldRate) override { log.push_back ({ id, newRate, oldRate }); }

private:
    int id;
    std::vector<RateChange>& log;
};

// Inverse of an odd number modulo 2^32 by Newton's iteration.
constexpr std::uint32_t inverseMod2To32 (std::uint32_t odd)
{
    // Every odd number squares to 1 mod 8, so the starting guess is right in 3 low bits; each step
    // doubles that (3, 6, 12, 24, 48), so five steps cover all 32 bits.
    std::uint32_t x = odd;
    for (int i = 0; i < 5; ++i)
        x *= 2u - odd * x;
    return x;
}

// The seed whose next generator state is the given one: next = seed * 1103515245 + 12345.
constexpr std::uint32_t seedLeadingTo (std::uint32_t nextState)
{
    // Subtracting the increment and multiplying by the multiplier's inverse undoes next = seed *
    // 1103515245 + 12345 (mod 2^32).
    return (nextState - 12345u) * inverseMod2To32 (1103515245u);
}
} // namespace

TEST (DspContext, StartsWithTheDefaultRateAndUnitDivisor)
{
    DSPContext context;
    EXPECT_EQ (context.sampleRate(), 44100.0);
    EXPECT_EQ (context.getRateDivisor(), 1u);
    EXPECT_EQ (context.workingRate(), 44100.0);
    EXPECT_FALSE (context.isSampleRateChangeIgnored());
}

TEST (DspContext, InvalidOrUnchangedRatesChangeNothingAndNotifyNobody)
{
    // 44100 is the current rate, so asking for it again must not notify anyone either.
    const double rejected[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::infinity(), 44100.0 };

    for (const double rate : rejected)
    {
        SCOPED_TRACE (rate);
        DSPContext context;
        std::vector<RateChange> log;
        RateChangeRecorder recorder (&context, 1, log);
        context.addClient (&recorder);

        context.setSampleRate (rate);

        EXPECT_EQ (context.sampleRate(), 44100.0);
        EXPECT_TRUE (log.empty());
    }
}

TEST (DspContext, RateChangeNotifiesEachClientOnceInRegistrationOrder)
{
    DSPContext context;
    std::vector<RateChange> log;
    RateChangeRecorder first (&context, 1, log);
    RateChangeRecorder second (&context, 2, log);
    RateChangeRecorder third (&context, 3, log);

    context.addClient (&second);
    context.addClient (&first);
    // The duplicate is ignored and order follows first registration, so notifications go 2, 1, 3.
    context.addClient (&second); // already registered: no second entry
    context.addClient (&third);

    context.setSampleRate (48000.0);
    context.setSampleRate (96000.0);

    const std::vector<RateChange> expected { { 2, 48000.0, 44100.0 }, { 1, 48000.0, 44100.0 }, { 3, 48000.0, 44100.0 },
                                             { 2, 96000.0, 48000.0 }, { 1, 96000.0, 48000.0 }, { 3, 96000.0, 48000.0 } };
    EXPECT_EQ (log, expected);
    EXPECT_EQ (context.workingRate(), 96000.0);
}

TEST (DspContext, RemovingAClientKeepsTheOthersInOrder)
{
    DSPContext context;
    std::vector<RateChange> log;
    RateChangeRecorder first (&context, 1, log);
    RateChangeRecorder third (&context, 3, log);

    context.addClient (&first);
    {
        // The sine registers between first and third and removes itself when destroyed, so only 1
        // and 3 stay, in their order.
        stk::SineWave oscillator (&context); // registers itself, unregisters when destroyed
        context.addClient (&third);
    }
    context.setSampleRate (48000.0);

    context.removeClient (&first);
    context.removeClient (&first); // not registered any more: nothing happens
    context.setSampleRate (96000.0);

    const std::vector<RateChange> expected { { 1, 48000.0, 44100.0 }, { 3, 48000.0, 44100.0 },
                                             { 3, 96000.0, 48000.0 } };
    EXPECT_EQ (log, expected);
}

TEST (DspContext, ResetRateDivisorKeepsWorkingRateAtTheSampleRate)
{
    DSPContext context;
    context.setSampleRate (88200.0);
    // With the divisor back at 1, the working rate equals the sample rate.
    context.resetRateDivisor();
    EXPECT_EQ (context.getRateDivisor(), 1u);
    EXPECT_EQ (context.workingRate(), 88200.0);
}

TEST (DspContext, HandleErrorPrintsAndThrowsByTypeAndSwitches)
{
    struct Case
    {
        int type;
        bool warningsOn;
        bool errorsOn;
        bool expectPrinted;
        bool expectThrown;
    };

    // Types 0 and 1 print only when warnings are on and never throw; type 2 does neither; types 3
    // and 5 always throw and print only when errors are on.
    const Case cases[] = {
        { 0, true, true, true, false },   // status, warnings on
        { 1, true, true, true, false },   // warning, warnings on
        { 1, false, true, false, false }, // warning, warnings off
        { 0, false, true, false, false },
        { 2, true, true, false, false },  // debug print: nothing at all
        { 3, true, true, true, true },
        { 5, true, true, true, true },
        { 5, true, false, false, true },  // errors off: silent, still thrown
        { 5, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + " warnings " + std::to_string (c.warningsOn)
                      + " errors " + std::to_string (c.errorsOn));
        DSPContext context;
        context.showWarnings (c.warningsOn);
        context.printErrors (c.errorsOn);

        bool thrown = false;
        testing::internal::CaptureStderr();
        try
        {
            context.handleError ("something happened", c.type);
        }
        catch (const stk::StkError& error)
        {
            thrown = true;
            EXPECT_EQ (error.getType(), c.type);
            EXPECT_EQ (error.getMessage(), "something happened");
            EXPECT_STREQ (error.getMessageCString(), "something happened");
        }
        const std::string printed = testing::internal::GetCapturedStderr();

        EXPECT_EQ (thrown, c.expectThrown);
        EXPECT_EQ (printed, c.expectPrinted ? std::string ("\nsomething happened\n\n") : std::string());
    }
}

TEST (DspContext, StkErrorPrintsItsMessageBetweenNewlines)
{
    const stk::StkError error ("bad argument", stk::StkError::FUNCTION_ARGUMENT);
    testing::internal::CaptureStderr();
    error.printMessage();
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\nbad argument\n\n");
}

TEST (DspContextRandom, FixedSeedGivesTheLinearCongruentialSequence)
{
    // next = next * 1103515245 + 12345 (mod 2^32), value = (next / 65536) mod 32768, from seed 1.
    DSPContext context;
    context.fixRandomSeed (1);
    // Worked: 1 * 1103515245 + 12345 = 1103527590, divided by 65536 gives 16838, which is below
    // 32768 and so is the first value.
    const int expected[] = { 16838, 5758, 10113, 17515, 31051 };

    for (const int value : expected)
        EXPECT_EQ (context.nextRandom(), value);
}

TEST (DspContextRandom, NoiseConstructionDoesNotReseedAFixedGenerator)
{
    DSPContext context;
    context.fixRandomSeed (1);
    EXPECT_EQ (context.nextRandom(), 16838);

    // Noise draws from the context's generator, so its first tick uses the second value, 5758,
    // mapped to 2 * v / 32768 - 1.
    stk::Noise noise (&context);

    EXPECT_EQ (noise.tick(), 2.0 * 5758 / 32768.0 - 1.0);
    EXPECT_EQ (noise.lastOut(), 2.0 * 5758 / 32768.0 - 1.0);
    EXPECT_EQ (context.nextRandom(), 10113);
}

TEST (DspContextRandom, ContextsNeverShareGeneratorState)
{
    DSPContext a;
    DSPContext b;
    a.fixRandomSeed (1);
    b.fixRandomSeed (1);

    for (int i = 0; i < 100; ++i)
        a.nextRandom();

    // b's state is untouched by a's 100 draws.
    EXPECT_EQ (b.nextRandom(), 16838);
}

TEST (StkNoise, OutputReachesMinusOneAndStopsShortOfOne)
{
    struct Case
    {
        std::uint32_t seed;
        double expected;
    };

    // Seeds whose next state has the 15 output bits all clear or all set.
    const Case cases[] = {
        { seedLeadingTo (0x00000000u), -1.0 },
        { seedLeadingTo (0x7FFF0000u), 1.0 - 2.0 / 32768.0 },
        { seedLeadingTo (0x80000000u), -1.0 },
    };

    // State 0x7FFF0000 has bits 16 to 30 set, giving 32767 and so 1 - 2/32768; in 0x80000000 only
    // bit 31 is set, and the mod 32768 drops it, giving 0 and so -1.
    for (const auto& c : cases)
    {
        DSPContext context;
        context.fixRandomSeed (c.seed);
        stk::Noise noise (&context);
        EXPECT_EQ (noise.tick(), c.expected);
    }
}

TEST (StkNoise, StaysInRangeAndFillsFrames)
{
    DSPContext context;
    context.fixRandomSeed (12345);
    stk::Noise noise (&context);

    double lowest = 1.0;
    double highest = -1.0;
    double sum = 0.0;
    constexpr int count = 200000;

    for (int i = 0; i < count; ++i)
    {
        const double value = noise.tick();
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
        sum += value;
    }

    EXPECT_GE (lowest, -1.0);
    EXPECT_LE (highest, 1.0 - 2.0 / 32768.0);
    EXPECT_LT (lowest, -0.999);
    EXPECT_GT (highest, 0.999);
    EXPECT_NEAR (sum / count, -1.0 / 32768.0, 0.01); // uniform mean of the 32768 levels

    // The frame tick draws the same values as single ticks, in place on one channel.
    DSPContext other;
    // Seeding both contexts with 7 lines up noise's next draws with the reference's.
    other.fixRandomSeed (7);
    stk::Noise reference (&other);
    context.fixRandomSeed (7);

    StkFrames frames (3, 2);
    // The mark in channel 0 must survive, because the frame tick writes only channel 1.
    frames (0, 0) = 5.0;
    noise.tick (frames, 1);

    for (std::size_t f = 0; f < 3; ++f)
        EXPECT_EQ (frames (f, 1), reference.tick());
    EXPECT_EQ (frames (0, 0), 5.0);
    // lastOut holds the last frame written.
    EXPECT_EQ (noise.lastOut(), frames (2, 1));
}
