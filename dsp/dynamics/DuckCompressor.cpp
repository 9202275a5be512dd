#include "dsp/dynamics/DuckCompressor.h"

#include "dsp/lanes/CpuFeatures.h"
#include "dsp/lanes/DuckEstimates.h"

#include <algorithm>
#include <cassert>
#include <cmath>

DuckCompressor::DuckCompressor() noexcept = default;

void DuckCompressor::update() noexcept
{
    detector.setTimes (attack, release);
}

void DuckCompressor::prepare (double sampleRate) noexcept
{
    detector.prepare (sampleRate, attack, release);
}

namespace
{
// Values a block is worked through in: its stretches live on the stack.
constexpr int stretch = 256;

// The library's result where the quick one is not certain.
float libraryDecibelsAbove (double level, double threshold) noexcept
{
    double levelDb = -100.0;
    if (level != 0.0)
        levelDb = std::max (-100.0, 20.0 * std::log10 (level));
    return static_cast<float> (levelDb - threshold);
}

// Runs a lane step over the values from `from` (even) to n, two at a time, then the odd one alone.
// Each step returns 1 per lane whose quick estimate counts and 0 where the library must decide;
// true when all count.
template <typename Step>
bool allQuickInLanes (int from, int n, Step&& step) noexcept
{
    DoublePair pairs = DoublePair::both (1.0);
    double tail = 1.0;
    int i = from;
    for (; i + 1 < n; i += 2)
        pairs = pairs * step (DoublePair::zero(), i);
    if (i < n)
        tail = step (0.0, i);
    return pairs.first() * pairs.second() * tail == 1.0;
}
} // namespace

void DuckCompressor::decibelsInStretch (const double* meanSquares, double threshold, float* diffs, int n,
                                        bool wide) noexcept
{
    assert (n <= stretch);
    alignas (16) double values[stretch], quick[stretch];
    bool allQuick = true;
    const int from = wide && cpufeatures::hasAvx()
                         ? duckestimates::decibelsAboveWide (meanSquares, threshold, values, quick, n, allQuick)
                         : 0;
    allQuick = allQuickInLanes (from, n, [&] (auto lane, int i) noexcept {
        return duckestimates::decibelsAbove<decltype (lane)> (meanSquares, threshold, values, quick, i);
    }) && allQuick;

    // Usually every estimate counts.
    if (allQuick)
    {
        for (int i = 0; i < n; ++i)
            diffs[i] = static_cast<float> (values[i]);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const double level = std::sqrt (meanSquares[i]);
        // Below 0.99999e-5 twenty times the logarithm lies under -100 by far more than its error.
        if (level < 0.99999e-5)
            diffs[i] = static_cast<float> (-100.0 - threshold);
        else if (quick[i] != 0.0)
            diffs[i] = static_cast<float> (values[i]);
        else
            diffs[i] = libraryDecibelsAbove (level, threshold);
    }
}

void DuckCompressor::gainsInStretch (const float* dBs, float* gains, int n, bool wide) noexcept
{
    assert (n <= stretch);
    alignas (16) double z[stretch], estimates[stretch], quick[stretch];
    for (int i = 0; i < n; ++i)
        z[i] = static_cast<double> (dBs[i] * 0.05f);

    bool allQuick = true;
    const int from = wide && cpufeatures::hasAvx() ? duckestimates::powerOfTenWide (z, estimates, quick, n, allQuick) : 0;
    allQuick = allQuickInLanes (from, n, [&] (auto lane, int i) noexcept {
        return duckestimates::powerOfTen<decltype (lane)> (z, estimates, quick, i);
    }) && allQuick;

    if (allQuick)
    {
        for (int i = 0; i < n; ++i)
            gains[i] = static_cast<float> (estimates[i]);
        return;
    }

    for (int i = 0; i < n; ++i)
        gains[i] = quick[i] != 0.0 ? static_cast<float> (estimates[i]) : std::pow (10.0f, static_cast<float> (z[i]));
}

namespace
{
template <int mode>
bool allGainsQuick (int from, int n, const duckestimates::Curve& c, const double* meanSquares, double* gains,
                    double* keeps, double* quick) noexcept
{
    return allQuickInLanes (from, n, [&] (auto lane, int i) noexcept {
        return duckestimates::gains<decltype (lane), mode> (meanSquares, c, gains, keeps, quick, i);
    });
}
} // namespace

void DuckCompressor::gainOf (const duckestimates::Curve& curve, double meanSquare, double& gain, double& keep) noexcept
{
    float diff;
    decibelsInStretch (&meanSquare, curve.threshold, &diff, 1, false);
    float value;
    keep = 1.0;
    if (curve.mode == duck)
    {
        // Ducking by -100 dB or more (or by NaN) silences the sample.
        value = static_cast<float> (duckestimates::curve<double, duck> (static_cast<double> (diff), curve));
        if (! (value > -100.0f))
        {
            keep = 0.0;
            value = 0.0f;
        }
    }
    else
    {
        value = static_cast<float> (curve.mode == kcud ? duckestimates::curve<double, kcud> (static_cast<double> (diff), curve)
                                                       : duckestimates::curve<double, gate> (static_cast<double> (diff), curve));
    }
    float g;
    gainsInStretch (&value, &g, 1, false);
    gain = static_cast<double> (g);
}

void DuckCompressor::gainsSideBySide (const duckestimates::Curve& curve, const double* meanSquares, double* gains,
                                      double* keeps, int n) noexcept
{
    assert (n <= stretch);
    alignas (16) double quick[stretch];
    bool allQuick = true;
    const int from = cpufeatures::hasAvx() ? duckestimates::gainsWide (meanSquares, curve, gains, keeps, quick, n, allQuick) : 0;
    if (curve.mode == duck)
        allQuick = allGainsQuick<duck> (from, n, curve, meanSquares, gains, keeps, quick) && allQuick;
    else if (curve.mode == kcud)
        allQuick = allGainsQuick<kcud> (from, n, curve, meanSquares, gains, keeps, quick) && allQuick;
    else
        allQuick = allGainsQuick<gate> (from, n, curve, meanSquares, gains, keeps, quick) && allQuick;

    // A few values (levels near silence, results near a rounding boundary) take the library.
    if (! allQuick)
        for (int i = 0; i < n; ++i)
            if (quick[i] != 1.0)
                gainOf (curve, meanSquares[i], gains[i], keeps[i]);
}

void DuckCompressor::decibelsAboveThreshold (const double* meanSquares, double threshold, float* diffs, int n,
                                             bool wide) noexcept
{
    for (int start = 0; start < n; start += stretch)
        decibelsInStretch (meanSquares + start, threshold, diffs + start, std::min (stretch, n - start), wide);
}

void DuckCompressor::gainsOf (const float* dBs, float* gains, int n, bool wide) noexcept
{
    for (int start = 0; start < n; start += stretch)
        gainsInStretch (dBs + start, gains + start, std::min (stretch, n - start), wide);
}

duckestimates::Curve DuckCompressor::readCurve() const noexcept
{
    // The curve's constants in single precision, as its formulas take them: the slope o of the
    // straight part (five times steeper for the gate) and the knee's factor, o / 2 (-o / 2,
    // -2.5 o) over the knee's width, around m, half the knee.
    const double kneeWidth = knee;
    const int m = mode;
    const auto o = static_cast<float> (1.0 / ratio - 1.0);
    return { m,
             threshold,
             kneeWidth,
             static_cast<double> (static_cast<float> (kneeWidth / 2.0)),
             static_cast<double> (m == gate ? 5.0f * o : o),
             static_cast<double> (m == duck ? o / 2.0f : (m == kcud ? -o / 2.0f : -2.5f * o)) };
}

double DuckCompressor::processSample (double key, double x) noexcept
{
    processBlock (&key, &x, 1);
    return x;
}

void DuckCompressor::processBlock (const double* key, double* x, int numSamples, bool sideBySide) noexcept
{
    const auto curve = readCurve();
    const bool known = curve.mode == duck || curve.mode == kcud || curve.mode == gate;

    alignas (16) double meanSquares[stretch], gains[stretch], keeps[stretch];
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        detector.processKeys (key + start, meanSquares, n);

        // Any other mode leaves the signal as it is.
        if (! known)
            continue;

        if (sideBySide)
            gainsSideBySide (curve, meanSquares, gains, keeps, n);
        else
            for (int i = 0; i < n; ++i)
                gainOf (curve, meanSquares[i], gains[i], keeps[i]);

        double* y = x + start;
        if (curve.mode == duck)
            for (int i = 0; i < n; ++i)
                y[i] = keeps[i] != 0.0 ? y[i] * gains[i] : 0.0;
        else
            for (int i = 0; i < n; ++i)
                y[i] = y[i] / gains[i];
    }
}
