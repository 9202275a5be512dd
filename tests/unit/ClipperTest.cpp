/*
 * Checks the clipper's decibel-to-level conversion and its per-sample curve by running single
 * samples through a one-sample buffer. The knee spans from the level of the threshold minus half
 * the knee to the level of the threshold plus half. On the positive side, input inside that span
 * bends toward the threshold level and input above it stops there. On the negative side, input
 * clips hard at minus the threshold level. Turning soft off, or a knee of zero or less, gives a
 * hard clip.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics/MClipper.h"

#include <cmath>

namespace
{
// Wraps one value in a one-channel, one-sample buffer, since process works on whole buffers, and
// reads the clipped value back.
double clipOne (MClipper& clipper, double x)
{
    juce::AudioBuffer<double> b (1, 1);
    b.setSample (0, 0, x);
    clipper.process (b);
    return b.getSample (0, 0);
}
} // namespace

TEST (MClipper, KneeLevels)
{
    // Level is 10 to the power of decibels over 20, e.g. 10^(-0.5/20) = 0.94406088. At -100 dB and
    // below the level is exactly zero rather than a tiny number.
    EXPECT_NEAR (MClipper::levelFromDecibels (-0.5), 0.94406088, 5.0e-9);
    EXPECT_NEAR (MClipper::levelFromDecibels (0.5), 1.05925373, 5.0e-9);
    EXPECT_NEAR (MClipper::levelFromDecibels (-5.0), 0.56234133, 5.0e-9);
    EXPECT_NEAR (MClipper::levelFromDecibels (5.0), 1.77827941, 5.0e-9);
    EXPECT_EQ (MClipper::levelFromDecibels (-100.0), 0.0);
    EXPECT_EQ (MClipper::levelFromDecibels (-150.0), 0.0);
}

TEST (MClipper, SoftKneeOnThePositiveSideHardOnTheNegative)
{
    struct Case
    {
        double knee, x, expected;
    };
    // Knee values are single-precision results (Bezier o, c, c with t = (x - o) / (r - o)), so
    // they are compared as floats; everything else is exact.
    const Case cases[] = {
        // threshold 0 dB, knee 1 dB: o = 0.94406088, r = 1.05925373
        { 1.0, 0.9, 0.9 },
        { 1.0, 0.944, 0.944 },
        { 1.0, 0.95, 0.94968039f },
        { 1.0, 0.97, 0.96641713f },
        { 1.0, 1.0, 0.98519886f },
        { 1.0, 1.03, 0.99639231f },
        { 1.0, 1.05, 0.99963903f },
        { 1.0, 1.06, 1.0 },
        { 1.0, 1.5, 1.0 },
        { 1.0, -0.95, -0.95 },
        { 1.0, -1.0, -1.0 },
        { 1.0, -1.5, -1.0 },
        { 1.0, 0.0, 0.0 },
        // threshold 0 dB, knee 10 dB (the initial knee): o = 0.56234133, r = 1.77827941
        { 10.0, 0.5, 0.5 },
        { 10.0, 0.6, 0.58903092f },
        { 10.0, 1.0, 0.82069856f },
        { 10.0, 1.5, 0.97707683f },
        { 10.0, 1.8, 1.0 },
        { 10.0, -0.8, -0.8 },
    };

    for (const auto& c : cases)
    {
        // A fresh clipper per case, so no setting carries over. The soft flag is left at its
        // initial value, which the curved results here show to be soft.
        MClipper clipper;
        clipper.threshold = 0.0;
        clipper.knee = c.knee;
        EXPECT_EQ (clipOne (clipper, c.x), c.expected) << "knee " << c.knee << " x " << c.x;
    }
}

TEST (MClipper, HardClipperWithoutKnee)
{
    struct Case
    {
        double threshold, knee;
        bool soft;
        double x, expected;
    };
    // The -6 dB level, about 0.501, that a -6 dB threshold clips 0.7 and -0.7 to.
    const double minus6 = std::pow (10.0, -6.0 / 20.0);
    // Soft off clips hard at 1.0 despite a 1 dB knee. With soft on, a knee of 0 or -2 gives the
    // same hard clip, so 0.999 passes unchanged. At -120 dB with a 4 dB knee, both ends,
    // level(-122) and level(-118), are zero.
    const Case cases[] = {
        { 0.0, 1.0, false, 0.99, 0.99 },
        { 0.0, 1.0, false, 1.03, 1.0 },
        { 0.0, 0.0, true, 1.03, 1.0 },
        { 0.0, -2.0, true, 0.999, 0.999 },
        { -6.0, 0.0, true, 0.7, minus6 },
        { -6.0, 0.0, true, -0.7, -minus6 },
        { -6.0, 0.0, true, 0.4, 0.4 },
        { -120.0, 0.0, true, 0.3, 0.0 }, // a threshold at or below -100 dB is a level of 0
        { -120.0, 4.0, true, 0.0, 0.0 },  // knee collapsed to a point: no division by zero
    };
    for (const auto& c : cases)
    {
        MClipper clipper;
        clipper.threshold = c.threshold;
        clipper.knee = c.knee;
        clipper.soft = c.soft;
        EXPECT_EQ (clipOne (clipper, c.x), c.expected) << c.threshold << " " << c.knee << " " << c.x;
    }
}

TEST (MClipper, ProcessesEveryChannelAndSample)
{
    MClipper clipper;
    clipper.knee = 1.0;
    // Each value sits in a different slot per channel, so a skipped channel or sample would show.
    juce::AudioBuffer<double> b (3, 4);
    const double in[3][4] = { { 0.5, 1.0, 2.0, -2.0 }, { 1.0, 0.5, -2.0, 2.0 }, { 2.0, -2.0, 0.5, 1.0 } };
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            b.setSample (c, i, in[c][i]);

    clipper.process (b);

    // The threshold is left at its initial value, and the expected values match the 0 dB, 1 dB
    // knee rows above: 1.0 lands on the knee at 0.98519886 and ±2.0 clips to ±1.0.
    const auto expectedFor = [] (double x) { return x == 1.0 ? double (0.98519886f) : (x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x)); };
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (b.getSample (c, i), expectedFor (in[c][i])) << c << " " << i;
}
