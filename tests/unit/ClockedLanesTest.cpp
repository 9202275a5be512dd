// Delay lines run side by side with a delay set before every tick, against the same lines set and
// ticked directly; delays the lines must correct go to the lines themselves, tick included.
#include <gtest/gtest.h>

#include "dsp/lanes/ClockedLanes.h"
#include "dsp/toolkit/DSPContext.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// Fractional delays that swing across the lines' range, whole ones, 0 and the longest, a hair
// more than the write position (so that the read position, wrapped, rounds up to the length),
// and now and then one out of range (negative, too long, NaN), which the lines themselves must
// correct.
double delayAt (long t, int lane, double longest)
{
    const long in = t % ((long) longest + 1);
    if (t % 61 == 17 && in > 0 && (double) in < longest)
        return (double) in + 4.0e-14;
    if (t % 97 == 13)
        return lane == 0 ? -3.5 : longest + 2.0;
    if (t % 211 == 50)
        return std::numeric_limits<double>::quiet_NaN();
    if (t % 53 == 7)
        return lane == 0 ? 0.0 : longest;
    if (t % 31 == 3)
        return std::floor (0.5 * longest);
    return 0.5 * longest * (1.0 + 0.999 * std::sin (0.0031 * (double) t + lane));
}

template <typename V, typename Stored>
void checkAgainstDirectLines()
{
    constexpr int lanes = laneCount<V>;
    DSPContext context;
    context.setSampleRate (48000.0);
    using Line = stk::BasicDelayL<Stored, false>;
    std::vector<std::unique_ptr<Line>> run, direct;
    for (int k = 0; k < 2 * lanes; ++k)
        (k < lanes ? run : direct).push_back (std::make_unique<Line> (&context, 10.0, 700));
    Line* runLines[2] { run[0].get(), run[(size_t) lanes - 1].get() };
    const double longest = 700.0;

    long t = 0;
    juce::Random random (7);
    for (int block = 0; block < 40; ++block)
    {
        const int count = 1 + random.nextInt (300);
        stk::ClockedLanes<V, Stored> clocked (runLines);
        for (int i = 0; i < count; ++i, ++t)
        {
            alignas (16) double delays[2], inputs[2], outputs[2], expected[2];
            for (int k = 0; k < lanes; ++k)
            {
                delays[k] = delayAt (t, k, longest);
                inputs[k] = std::sin (0.01 * (double) t * (k + 1)) + 0.1 * random.nextDouble();
                direct[(size_t) k]->setTargetDelay (delays[k]);
                expected[k] = direct[(size_t) k]->tick (inputs[k]);
            }

            clocked.set (lanesOf<V> (delays));
            spread (clocked.tick (lanesOf<V> (inputs)), outputs);

            for (int k = 0; k < lanes; ++k)
                ASSERT_TRUE (sameBits (outputs[k], expected[k])) << "tick " << t << ", lane " << k << ", delay " << delays[k];
        }
        clocked.finish();

        // The lines carry on directly from where the run left them.
        for (int k = 0; k < lanes; ++k)
        {
            ASSERT_TRUE (sameBits (run[(size_t) k]->getDelay(), direct[(size_t) k]->getDelay()));
            ASSERT_TRUE (sameBits (run[(size_t) k]->lastOut(), direct[(size_t) k]->lastOut()));
            const double x = 0.25 * (double) block;
            ASSERT_TRUE (sameBits (run[(size_t) k]->tick (x), direct[(size_t) k]->tick (x))) << "after block " << block;
        }
        ++t;
    }
}
} // namespace

TEST (ClockedLanes, GiveWhatTheLinesGiveSetAndTickedDirectly)
{
    checkAgainstDirectLines<DoublePair, float>();
    checkAgainstDirectLines<DoublePair, double>();
    checkAgainstDirectLines<double, float>();
}
