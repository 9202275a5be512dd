#include "dsp/DuckCompressor.h"

#include "dsp/CpuFeatures.h"
#include "dsp/DuckEstimates.h"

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

const bool processorHasAvx = cpufeatures::hasAvx();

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
    int from = 0;
#if K746_WIDE_KERNELS
    if (wide && processorHasAvx)
        from = duckestimates::decibelsAboveWide (meanSquares, threshold, values, quick, n, allQuick);
#endif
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
    int from = 0;
#if K746_WIDE_KERNELS
    if (wide && processorHasAvx)
        from = duckestimates::powerOfTenWide (z, estimates, quick, n, allQuick);
#endif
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

DuckCompressor::Settings DuckCompressor::readSettings() const noexcept
{
    const double kneeWidth = knee;
    return { threshold, kneeWidth, static_cast<float> (1.0 / ratio - 1.0), static_cast<float> (kneeWidth / 2.0), mode };
}

template <int mode>
float DuckCompressor::curve (const Settings& settings, float diff) noexcept
{
    const double kneeWidth = settings.kneeWidth;
    const float o = settings.o;
    const float m = settings.m;

    if constexpr (mode == duck)
    {
        if (diff <= -m)
            return 0.0f;
        if (diff <= m)
            return static_cast<float> ((diff + m) * (diff + m) * (o / 2.0f) / kneeWidth);
        return diff * o;
    }
    else if constexpr (mode == kcud)
    {
        if (diff < -m)
            return diff * o;
        if (diff < m)
            return static_cast<float> ((diff - m) * (diff - m) * (-o / 2.0f) / kneeWidth);
        return 0.0f;
    }
    else
    {
        if (diff < -m)
            return 5.0f * o * diff;
        if (diff < m)
            return static_cast<float> ((diff - m) * (diff - m) * (-2.5f * o) / kneeWidth);
        return 0.0f;
    }
}

double DuckCompressor::processSample (double key, double x) noexcept
{
    processBlock (&key, &x, 1);
    return x;
}

void DuckCompressor::processBlock (const double* key, double* x, int numSamples) noexcept
{
    const auto settings = readSettings();
    const bool known = settings.mode == duck || settings.mode == kcud || settings.mode == gate;

    alignas (16) double meanSquares[stretch];
    float values[stretch], gains[stretch];
    bool silent[stretch];
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        detector.processKeys (key + start, meanSquares, n);

        // Any other mode leaves the signal as it is.
        if (! known)
            continue;

        decibelsInStretch (meanSquares, settings.threshold, values, n, true);
        double* y = x + start;
        if (settings.mode == duck)
        {
            // Ducking by -100 dB or more (or by NaN) silences the sample.
            for (int i = 0; i < n; ++i)
            {
                const float r = curve<duck> (settings, values[i]);
                silent[i] = ! (r > -100.0f);
                values[i] = silent[i] ? 0.0f : r;
            }
            gainsInStretch (values, gains, n, true);
            for (int i = 0; i < n; ++i)
                y[i] = silent[i] ? 0.0 : y[i] * static_cast<double> (gains[i]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                values[i] = settings.mode == kcud ? curve<kcud> (settings, values[i]) : curve<gate> (settings, values[i]);
            gainsInStretch (values, gains, n, true);
            for (int i = 0; i < n; ++i)
                y[i] = y[i] / static_cast<double> (gains[i]);
        }
    }
}
