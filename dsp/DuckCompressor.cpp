#include "dsp/DuckCompressor.h"

#include "dsp/QuickDecibels.h"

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

// Runs a lane step over n values, two at a time, then the odd one alone. Each step returns 1 per
// lane whose quick estimate counts and 0 where the library must decide; true when all count.
template <typename Step>
bool allQuickInLanes (int n, Step&& step) noexcept
{
    DoublePair pairs = DoublePair::both (1.0);
    double tail = 1.0;
    int i = 0;
    for (; i + 1 < n; i += 2)
        pairs = pairs * step (DoublePair::zero(), i);
    if (i < n)
        tail = step (0.0, i);
    return pairs.first() * pairs.second() * tail == 1.0;
}
} // namespace

void DuckCompressor::decibelsAboveThreshold (const double* meanSquares, double threshold, float* diffs, int n) noexcept
{
    assert (n <= stretch);
    alignas (16) double values[stretch], quick[stretch];
    const bool allQuick = allQuickInLanes (n, [&] (auto lane, int i) noexcept {
        using V = decltype (lane);
        const V one = same<V> (1.0), zero = same<V> (0.0);
        const V level = squareRoot (lanesOf<V> (meanSquares + i));
        const V levelDb = quickdb::decibels (level);
        const V v = levelDb - same<V> (threshold);
        // The estimate counts where the level lies in its range (NaN does not) and no clamp to
        // -100 dB can be near.
        const V q = quickdb::roundsClearly (v, same<V> (1.0e-10))
                    * whereGreater (same<V> (0.99999e-5), level, zero, one)
                    * whereGreater (same<V> (1.0e30), level, one, zero)
                    * whereGreater (levelDb, same<V> (-99.99999), one, zero);
        spread (v, values + i);
        spread (q, quick + i);
        return q;
    });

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

void DuckCompressor::gainsOf (const float* dBs, float* gains, int n) noexcept
{
    assert (n <= stretch);
    alignas (16) double z[stretch], estimates[stretch], quick[stretch];
    for (int i = 0; i < n; ++i)
        z[i] = static_cast<double> (dBs[i] * 0.05f);

    // Outside the quick path's range (NaN included), or where its estimate lies too near a
    // rounding boundary (within 0.005 of a float step; the library's powf strays from the
    // nearest float only within 0.0016 of one), the library decides.
    const bool allQuick = allQuickInLanes (n, [&] (auto lane, int i) noexcept {
        using V = decltype (lane);
        const V one = same<V> (1.0), zero = same<V> (0.0);
        const V power = lanesOf<V> (z + i);
        const V estimate = quickdb::powerOfTen (power);
        const V q = quickdb::roundsClearly (estimate, same<V> (6.0e-10) * estimate)
                    * whereGreater (absolute (power), same<V> (5.0), zero, one) * whereEqual (power, power, one, zero);
        spread (estimate, estimates + i);
        spread (q, quick + i);
        return q;
    });

    if (allQuick)
    {
        for (int i = 0; i < n; ++i)
            gains[i] = static_cast<float> (estimates[i]);
        return;
    }

    for (int i = 0; i < n; ++i)
        gains[i] = quick[i] != 0.0 ? static_cast<float> (estimates[i]) : std::pow (10.0f, static_cast<float> (z[i]));
}

float DuckCompressor::decibelsAboveThreshold (double meanSquare, double threshold) noexcept
{
    float diff;
    decibelsAboveThreshold (&meanSquare, threshold, &diff, 1);
    return diff;
}

float DuckCompressor::gainOf (float dB) noexcept
{
    float gain;
    gainsOf (&dB, &gain, 1);
    return gain;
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

        decibelsAboveThreshold (meanSquares, settings.threshold, values, n);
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
            gainsOf (values, gains, n);
            for (int i = 0; i < n; ++i)
                y[i] = silent[i] ? 0.0 : y[i] * static_cast<double> (gains[i]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                values[i] = settings.mode == kcud ? curve<kcud> (settings, values[i]) : curve<gate> (settings, values[i]);
            gainsOf (values, gains, n);
            for (int i = 0; i < n; ++i)
                y[i] = y[i] / static_cast<double> (gains[i]);
        }
    }
}
