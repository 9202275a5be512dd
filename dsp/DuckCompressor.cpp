/*
 * Turns a key signal into a gain for each sample and applies it to x: the detector gives one mean
 * square per key sample, a curve for the mode (duck, kcud or gate) maps the decibels above the
 * threshold to a decibel change, and ten to the power of a twentieth of that is the gain. Blocks
 * are worked through in stack stretches of 256 values. Each conversion first takes quick estimates
 * from duckestimates, two lanes at a time or through AVX kernels where they are compiled in and
 * the processor has AVX. The library's log10 and pow are used only for values whose estimate is
 * flagged as uncertain.
 */
#include "dsp/DuckCompressor.h"

#include "dsp/CpuFeatures.h"
#include "dsp/DuckEstimates.h"

#include <algorithm>
#include <cassert>
#include <cmath>

DuckCompressor::DuckCompressor() noexcept = default;

// Hands the current attack and release times to the detector; prepare also gives it the sample
// rate.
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

// Read once, at static initialisation; the wide kernels run only when the build enables them as
// well.
const bool processorHasAvx = cpufeatures::hasAvx();

// The library's result where the quick one is not certain.
float libraryDecibelsAbove (double level, double threshold) noexcept
{
    // A zero level, or any level under -100 dB, counts as -100 dB: a level of 1e-6 gives -120,
    // which is raised to -100, so the result is -100 - threshold.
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
    // Each step multiplies in 1 or 0 per lane, so the product stays exactly 1.0 only while every
    // estimate counts; an empty range gives true.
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
        // The level is the root of the mean square, so the comparison and the logarithm work on
        // amplitude.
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
    // A twentieth of the decibels, in single precision, so that ten to this power is the amplitude
    // gain: -6 dB gives z = -0.3 and a gain of about 0.501.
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

// The scalar path: a single value through the same stretch functions, with n = 1 and no wide
// kernel; keep starts at 1 and only the duck mode can zero it.
void DuckCompressor::gainOf (const Settings& settings, double meanSquare, double& gain, double& keep) noexcept
{
    float diff, value, g;
    decibelsInStretch (&meanSquare, settings.threshold, &diff, 1, false);
    keep = 1.0;
    if (settings.mode == duck)
    {
        // Ducking by -100 dB or more (or by NaN) silences the sample.
        value = curve<duck> (settings, diff);
        if (! (value > -100.0f))
        {
            keep = 0.0;
            value = 0.0f;
        }
    }
    else
    {
        // Any mode other than duck and kcud takes the gate curve here.
        value = settings.mode == kcud ? curve<kcud> (settings, diff) : curve<gate> (settings, diff);
    }
    gainsInStretch (&value, &g, 1, false);
    gain = static_cast<double> (g);
}

void DuckCompressor::gainsSideBySide (const Settings& settings, const double* meanSquares, double* gains, double* keeps,
                                      int n) noexcept
{
    assert (n <= stretch);
    const float o = settings.o;
    const int mode = settings.mode;
    // The curve's coefficients per mode match curve<mode>: the slope below or above the knee and
    // the factor of the knee's square term (o/2 for duck, -o/2 for kcud, 5o and -2.5o for gate).
    const duckestimates::Curve c { mode,
                                   settings.threshold,
                                   settings.kneeWidth,
                                   static_cast<double> (settings.m),
                                   static_cast<double> (mode == gate ? 5.0f * o : o),
                                   static_cast<double> (mode == duck ? o / 2.0f : (mode == kcud ? -o / 2.0f : -2.5f * o)) };

    alignas (16) double quick[stretch];
    bool allQuick = true;
    int from = 0;
#if K746_WIDE_KERNELS
    // The wide kernel is tried whenever the processor has AVX; this path has no wide flag.
    if (processorHasAvx)
        from = duckestimates::gainsWide (meanSquares, c, gains, keeps, quick, n, allQuick);
#endif
    if (mode == duck)
        allQuick = allGainsQuick<duck> (from, n, c, meanSquares, gains, keeps, quick) && allQuick;
    else if (mode == kcud)
        allQuick = allGainsQuick<kcud> (from, n, c, meanSquares, gains, keeps, quick) && allQuick;
    else
        allQuick = allGainsQuick<gate> (from, n, c, meanSquares, gains, keeps, quick) && allQuick;

    // A few values (levels near silence, results near a rounding boundary) take the library.
    if (! allQuick)
        for (int i = 0; i < n; ++i)
            if (quick[i] != 1.0)
                gainOf (settings, meanSquares[i], gains[i], keeps[i]);
}

void DuckCompressor::decibelsAboveThreshold (const double* meanSquares, double threshold, float* diffs, int n,
                                             bool wide) noexcept
{
    // Any length is split into stretches: 600 values run as 256, 256 and 88.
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
    // The slope 1/ratio - 1 and half the knee width are held in single precision; a ratio of 4
    // gives a slope of -0.75.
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
        // Below the knee no change; above it the change is diff times the slope. The quadratic
        // meets that line at the knee's top: at diff = m it gives (2m)² · o/2 / 2m = m·o. With
        // slope -0.75, 10 dB above gives -7.5 dB.
        if (diff <= -m)
            return 0.0f;
        if (diff <= m)
            return static_cast<float> ((diff + m) * (diff + m) * (o / 2.0f) / kneeWidth);
        return diff * o;
    }
    else if constexpr (mode == kcud)
    {
        // Mirrors the duck curve: the slope applies below the knee and nothing changes above it.
        if (diff < -m)
            return diff * o;
        if (diff < m)
            return static_cast<float> ((diff - m) * (diff - m) * (-o / 2.0f) / kneeWidth);
        return 0.0f;
    }
    else
    {
        // Like kcud, with five times the slope below the knee.
        if (diff < -m)
            return 5.0f * o * diff;
        if (diff < m)
            return static_cast<float> ((diff - m) * (diff - m) * (-2.5f * o) / kneeWidth);
        return 0.0f;
    }
}

double DuckCompressor::processSample (double key, double x) noexcept
{
    // A block of one sample, so it shares the detector state and the mode handling of
    // processBlock.
    processBlock (&key, &x, 1);
    return x;
}

void DuckCompressor::processBlock (const double* key, double* x, int numSamples, bool sideBySide) noexcept
{
    const auto settings = readSettings();
    // Settings are read once per block, so changes made during a block take effect at the next
    // one.
    const bool known = settings.mode == duck || settings.mode == kcud || settings.mode == gate;

    alignas (16) double meanSquares[stretch], gains[stretch], keeps[stretch];
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        // The detector runs on every key sample even in an unknown mode, so its state keeps
        // following the key.
        detector.processKeys (key + start, meanSquares, n);

        // Any other mode leaves the signal as it is.
        if (! known)
            continue;

        if (sideBySide)
            gainsSideBySide (settings, meanSquares, gains, keeps, n);
        else
            for (int i = 0; i < n; ++i)
                gainOf (settings, meanSquares[i], gains[i], keeps[i]);

        double* y = x + start;
        // Duck multiplies by the gain, and a keep of 0 gives exact silence; kcud and gate divide
        // by it.
        if (settings.mode == duck)
            for (int i = 0; i < n; ++i)
                y[i] = keeps[i] != 0.0 ? y[i] * gains[i] : 0.0;
        else
            for (int i = 0; i < n; ++i)
                y[i] = y[i] / gains[i];
    }
}
