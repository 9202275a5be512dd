#include <gtest/gtest.h>

#include "dsp/dynamics/DuckCompressor.h"
#include "dsp/lanes/DuckEstimates.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
double fromDb (double dB) { return std::pow (10.0, dB / 20.0); }

// A compressor whose envelope follows the key's mean square at once, so that a steady key gives
// its level from the first sample on.
void setUp (DuckCompressor& comp, int mode, double threshold, double ratio, double knee)
{
    comp.mode = mode;
    comp.threshold = threshold;
    comp.ratio = ratio;
    comp.knee = knee;
    comp.attack = 0.0;
    comp.release = 0.0;
    comp.update();
    comp.prepare (48000.0);
}

constexpr double silent = -std::numeric_limits<double>::infinity();
} // namespace

TEST (DuckCompressor, GainAgainstThresholdRatioAndKneeInEachMode)
{
    struct Case
    {
        int mode;
        double threshold, ratio, knee;
        double keyDb;        // steady key level (RMS); -inf for silence
        double attenuationDb; // expected reduction of the signal
    };
    // o = 1 / ratio - 1, m = knee / 2, diff = key dB - threshold (key at -100 dB when silent).
    // DUCK: 0 below -m, (diff + m)^2 (o / 2) / knee inside, diff o above m.
    // KCUD: diff o below -m, (diff - m)^2 (-o / 2) / knee inside, 0 above m.
    // GATE: 5 o diff below -m, (diff - m)^2 (-2.5 o) / knee inside, 0 above m.
    const Case cases[] = {
        // DUCK, threshold -20, ratio 4 (o = -0.75)
        { DuckCompressor::duck, -20, 4, 2, -10, 7.5 },   // above the knee: 10 x 0.75
        { DuckCompressor::duck, -20, 4, 2, -20, 0.1875 }, // knee centre: 1 x 0.375 / 2
        { DuckCompressor::duck, -20, 4, 2, -19, 0.75 },  // upper knee edge meets diff x o
        { DuckCompressor::duck, -20, 4, 2, -21, 0.0 },   // lower knee edge
        { DuckCompressor::duck, -20, 4, 2, -30, 0.0 },
        { DuckCompressor::duck, -20, 4, 0, -10, 7.5 },
        { DuckCompressor::duck, -20, 4, 2, silent, 0.0 },
        { DuckCompressor::duck, -40, 2, 0, -10, 15.0 },  // 30 x 0.5
        // KCUD, threshold -20, ratio 4
        { DuckCompressor::kcud, -20, 4, 0, silent, 60.0 }, // -80 x -0.75
        { DuckCompressor::kcud, -20, 4, 0, -10, 0.0 },
        { DuckCompressor::kcud, -20, 4, 0, -25, 3.75 },
        { DuckCompressor::kcud, -20, 4, 2, -20, 0.1875 }, // (0 - 1)^2 x 0.375 / 2
        { DuckCompressor::kcud, -20, 4, 2, -21, 0.75 },   // lower knee edge meets -m x o
        { DuckCompressor::kcud, -20, 4, 2, -19, 0.0 },
        { DuckCompressor::kcud, -20, 4, 2, -25, 3.75 },
        // GATE, threshold -20, ratio 4
        { DuckCompressor::gate, -20, 4, 0, silent, 300.0 }, // 5 x -0.75 x -80
        { DuckCompressor::gate, -20, 4, 0, -21, 3.75 },
        { DuckCompressor::gate, -20, 4, 0, -10, 0.0 },
        { DuckCompressor::gate, -20, 4, 2, -20, 0.9375 }, // (0 - 1)^2 x 1.875 / 2
        { DuckCompressor::gate, -20, 4, 2, -21, 3.75 },   // lower knee edge meets -5 m o
        { DuckCompressor::gate, -20, 4, 2, -19, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " knee " << c.knee << " key " << c.keyDb);
        DuckCompressor comp;
        setUp (comp, c.mode, c.threshold, c.ratio, c.knee);

        const double key = std::isinf (c.keyDb) ? 0.0 : fromDb (c.keyDb);
        const double expected = 0.8 * fromDb (-c.attenuationDb);
        for (int i = 0; i < 4; ++i)
        {
            // The key's sign does not matter.
            const double out = comp.processSample (i % 2 == 0 ? key : -key, 0.8);
            EXPECT_NEAR (out, expected, expected * 1.0e-6);
        }
    }
}

TEST (DuckCompressor, RatioOneLeavesTheSignalExactlyAlone)
{
    for (int mode : { 0, 1, 2 })
        for (double keyDb : { silent, -60.0, -20.0, 0.0, 12.0 })
            for (double knee : { 0.0, 2.0 })
            {
                DuckCompressor comp;
                setUp (comp, mode, -20.0, 1.0, knee);
                const double key = std::isinf (keyDb) ? 0.0 : fromDb (keyDb);
                for (double x : { 0.123456789, -0.987654321 })
                    EXPECT_EQ (comp.processSample (key, x), x) << mode << " " << keyDb;
            }

    // A new compressor has ratio 1.
    DuckCompressor fresh;
    EXPECT_EQ (fresh.processSample (0.0, 0.3), 0.3);
    EXPECT_EQ (fresh.processSample (1.0, 0.3), 0.3);
}

TEST (DuckCompressor, DuckingOfOneHundredDecibelsOrMoreGivesSilence)
{
    struct Case
    {
        double threshold, ratio;
        bool silentOutput;
    };
    // Key at 0 dB, ratio 20 (o = -0.95): r = -0.95 x (0 - threshold).
    const Case cases[] = {
        { -100.0, 20.0, false }, // r = -95
        { -110.0, 20.0, true },  // r = -104.5
        { -200.0, 20.0, true },
    };
    for (const auto& c : cases)
    {
        DuckCompressor comp;
        setUp (comp, DuckCompressor::duck, c.threshold, c.ratio, 0.0);
        const double out = comp.processSample (1.0, 0.5);
        if (c.silentOutput)
            EXPECT_EQ (out, 0.0) << c.threshold;
        else
            EXPECT_NEAR (out, 0.5 * fromDb (-95.0), 0.5 * fromDb (-95.0) * 1.0e-5) << c.threshold;
    }
}

TEST (DuckCompressor, EnvelopeRisesAtTheAttackRateAndFallsAtTheReleaseRate)
{
    struct Case
    {
        double rate, attackMs, releaseMs;
    };
    const Case cases[] = { { 48000.0, 10.0, 100.0 }, { 44100.0, 1.0, 500.0 }, { 96000.0, 70.0, 20.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        DuckCompressor comp;
        comp.attack = c.attackMs;
        comp.release = c.releaseMs;
        comp.update();
        comp.prepare (c.rate);

        // Coefficient for a time T in ms: e^(k / T) with k = -2 pi 1000 / rate.
        const double k = -2.0 * juce::MathConstants<double>::pi * 1000.0 / c.rate;
        const double a = std::exp (k / c.attackMs);
        const double r = std::exp (k / c.releaseMs);
        EXPECT_DOUBLE_EQ (comp.getDetector().getAttackCoefficient(), a);
        EXPECT_DOUBLE_EQ (comp.getDetector().getReleaseCoefficient(), r);

        // A loud key rises from 0; the envelope is kept in single precision between samples.
        const double key = 0.5, meanSquare = key * key;
        double expected = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            comp.processSample (key, 1.0);
            expected = static_cast<float> ((expected - meanSquare) * a + meanSquare);
            EXPECT_NEAR (comp.getDetector().getEnvelope(), expected, 1.0e-12);
        }

        // Silence falls at the release rate.
        for (int i = 0; i < 3; ++i)
        {
            comp.processSample (0.0, 1.0);
            expected = static_cast<float> (expected * r);
            EXPECT_NEAR (comp.getDetector().getEnvelope(), expected, 1.0e-12);
        }

        // prepare clears the envelope.
        comp.prepare (c.rate);
        EXPECT_EQ (comp.getDetector().getEnvelope(), 0.0f);
    }
}

TEST (DuckCompressor, InitialCoefficientsAndInstantTimes)
{
    DuckCompressor comp;
    // Until the first prepare k is -0.142: attack 1 ms and release 100 ms.
    EXPECT_DOUBLE_EQ (comp.getDetector().getAttackCoefficient(), std::exp (-0.142));
    EXPECT_DOUBLE_EQ (comp.getDetector().getReleaseCoefficient(), std::exp (-0.00142));

    // Times below 0.001 ms make the envelope jump to the key's mean square in that direction.
    comp.attack = 0.0009;
    comp.release = 100.0;
    comp.update();
    EXPECT_EQ (comp.getDetector().getAttackCoefficient(), 0.0);
    comp.processSample (0.5, 1.0);
    EXPECT_EQ (comp.getDetector().getEnvelope(), 0.25f);

    comp.attack = 100.0;
    comp.release = 0.0;
    comp.update();
    EXPECT_EQ (comp.getDetector().getReleaseCoefficient(), 0.0);
    comp.processSample (0.1, 1.0);
    EXPECT_EQ (comp.getDetector().getEnvelope(), static_cast<float> (0.1 * 0.1));
}

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

// The gain computer's quick conversions must give the library's floats bit for bit, including
// the cases next to rounding boundaries where they hand over to the library, whether they work
// four values at a time (where the processor allows) or two.
TEST (DuckCompressor, QuickConversionsGiveTheLibrarysFloats)
{
    // Batches of an odd length, so that every way through a stretch (fours, pairs, one alone) meets
    // every kind of value.
    constexpr size_t batch = 4099;
    const auto checkGains = [] (const std::vector<float>& dBs) {
        std::vector<float> gains (dBs.size());
        for (const bool wide : { true, false })
        {
            DuckCompressor::gainsOf (dBs.data(), gains.data(), (int) dBs.size(), wide);
            for (size_t i = 0; i < dBs.size(); ++i)
                ASSERT_TRUE (sameBits (gains[i], std::pow (10.0f, dBs[i] * 0.05f))) << dBs[i] << (wide ? " wide" : "");
        }
    };

    // Every 61st float of decibels from -300 to 300 (the quick range is -100 ... 100), and the
    // edges of the quick range.
    int checked = 0;
    std::vector<float> dBs;
    for (const std::uint32_t sign : { 0u, 0x80000000u })
    {
        float top = 300.0f;
        std::uint32_t topBits;
        std::memcpy (&topBits, &top, sizeof topBits);
        for (std::uint32_t b = 0; b <= topBits; b += 61)
        {
            const std::uint32_t bits = b | sign;
            float dB;
            std::memcpy (&dB, &bits, sizeof dB);
            dBs.push_back (dB);
            ++checked;
            if (dBs.size() == batch)
            {
                checkGains (dBs);
                dBs.clear();
            }
        }
    }
    for (const float dB : { -100.0f, 100.0f, std::nextafter (100.0f, 200.0f), 0.0f, -0.0f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() })
        dBs.push_back (dB);
    checkGains (dBs);
    EXPECT_GT (checked, 30000000);

    const auto library = [] (double meanSquare, double threshold) {
        const double level = std::sqrt (meanSquare);
        double levelDb = -100.0;
        if (level != 0.0)
            levelDb = std::max (-100.0, 20.0 * std::log10 (level));
        return static_cast<float> (levelDb - threshold);
    };

    // Mean squares spread evenly in decibels from -300 to +300 dB, the edges of the quick range
    // and what the library alone handles.
    juce::Random random (11);
    std::vector<double> meanSquares { 0.0, 1.0e-10, 0.99999e-5 * 0.99999e-5, 1.0e-320, 1.0, 1.0e60, 1.0e61,
                                      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    for (int i = 0; i < 2000000; ++i)
        meanSquares.push_back (std::pow (10.0, 60.0 * random.nextDouble() - 30.0));
    std::vector<float> diffs (meanSquares.size());
    for (const double threshold : { -60.0, -24.0, -0.5, 0.0, 3.7 })
        for (const bool wide : { true, false })
        {
            DuckCompressor::decibelsAboveThreshold (meanSquares.data(), threshold, diffs.data(), (int) meanSquares.size(), wide);
            for (size_t i = 0; i < meanSquares.size(); ++i)
                ASSERT_TRUE (sameBits (diffs[i], library (meanSquares[i], threshold)))
                    << meanSquares[i] << " " << threshold << (wide ? " wide" : "");
        }
}

// The gain curve, worked out on floats held as doubles with a rounding after each step, gives
// what its formulas give in single precision, in every mode, across the knee and its edges.
TEST (DuckCompressor, CurveGivesItsSinglePrecisionFormulas)
{
    const auto reference = [] (int mode, float diff, float o, float m, double kneeWidth) -> float {
        if (mode == DuckCompressor::duck)
            return diff <= -m ? 0.0f : (diff <= m ? static_cast<float> ((diff + m) * (diff + m) * (o / 2.0f) / kneeWidth) : diff * o);
        if (mode == DuckCompressor::kcud)
            return diff < -m ? diff * o : (diff < m ? static_cast<float> ((diff - m) * (diff - m) * (-o / 2.0f) / kneeWidth) : 0.0f);
        return diff < -m ? 5.0f * o * diff : (diff < m ? static_cast<float> ((diff - m) * (diff - m) * (-2.5f * o) / kneeWidth) : 0.0f);
    };

    juce::Random random (17);
    for (const int mode : { (int) DuckCompressor::duck, (int) DuckCompressor::kcud, (int) DuckCompressor::gate })
        for (const double ratio : { 1.5, 4.0, 20.0 })
            for (const double kneeWidth : { 0.0, 0.5, 2.0, 6.0 })
            {
                const auto o = static_cast<float> (1.0 / ratio - 1.0);
                const auto m = static_cast<float> (kneeWidth / 2.0);
                const duckestimates::Curve curve { mode, -24.0, kneeWidth, static_cast<double> (m),
                                                   static_cast<double> (mode == DuckCompressor::gate ? 5.0f * o : o),
                                                   static_cast<double> (mode == DuckCompressor::duck ? o / 2.0f
                                                                        : (mode == DuckCompressor::kcud ? -o / 2.0f : -2.5f * o)) };
                std::vector<float> diffs { 0.0f, m, -m, std::nextafter (m, 10.0f), std::nextafter (-m, -10.0f),
                                           std::nextafter (m, -10.0f), std::nextafter (-m, 10.0f) };
                for (int i = 0; i < 20000; ++i)
                    diffs.push_back (static_cast<float> (i % 2 == 0 ? 180.0 * random.nextDouble() - 120.0
                                                                    : (2.0 * random.nextDouble() - 1.0) * (m + 0.01)));
                for (const float diff : diffs)
                {
                    const double d = static_cast<double> (diff);
                    const double lanes = mode == DuckCompressor::duck ? duckestimates::curve<double, 0> (d, curve)
                                         : mode == DuckCompressor::kcud ? duckestimates::curve<double, 1> (d, curve)
                                                                        : duckestimates::curve<double, 2> (d, curve);
                    ASSERT_TRUE (sameBits (static_cast<float> (lanes), reference (mode, diff, o, m, kneeWidth)))
                        << "mode " << mode << ", ratio " << ratio << ", knee " << kneeWidth << ", diff " << diff;
                }
            }
}

// A block, its gain computer run several samples side by side, gives what one sample at a time
// gives, bit for bit, in every mode, with and without a knee: levels across the knee (where many
// quick conversions hand over to the library), silence, a burst far above the threshold and a
// NaN key.
TEST (DuckCompressor, ABlockGivesWhatSampleBySampleGives)
{
    for (const int mode : { (int) DuckCompressor::duck, (int) DuckCompressor::kcud, (int) DuckCompressor::gate })
    for (const double knee : { 0.0, 2.0 })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode << ", knee " << knee);
        DuckCompressor bySample, byBlock;
        for (auto* c : { &bySample, &byBlock })
        {
            c->mode = mode;
            c->threshold = -24.0;
            c->ratio = 4.0;
            c->knee = knee;
            c->attack = 2.0;
            c->release = 30.0;
            c->update();
            c->prepare (48000.0);
        }

        juce::Random random (21);
        constexpr int n = 3000;
        std::vector<double> key (n), x (n);
        for (int i = 0; i < n; ++i)
        {
            const double envelope = i < 600 ? 0.05 : (i < 1200 ? 0.0 : (i < 1800 ? 3.0 : 0.2));
            key[(size_t) i] = envelope * (2.0 * random.nextDouble() - 1.0);
            x[(size_t) i] = 2.0 * random.nextDouble() - 1.0;
        }
        key[2500] = std::numeric_limits<double>::quiet_NaN();

        auto expected = x;
        for (int i = 0; i < n; ++i)
            bySample.processBlock (&key[(size_t) i], &expected[(size_t) i], 1, false);

        // Blocks of varied, odd and even lengths, some longer than the internal stretch.
        for (int start = 0, length = 1; start < n; start += length, length = length * 3 % 701 + 1)
            byBlock.processBlock (key.data() + start, x.data() + start, std::min (length, n - start));

        for (int i = 0; i < n; ++i)
            ASSERT_EQ (std::memcmp (&x[(size_t) i], &expected[(size_t) i], sizeof (double)), 0) << "sample " << i;
    }
}
