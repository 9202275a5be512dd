#pragma once

#include "dsp/dynamics/QuickDecibels.h"

// The ducker's quick conversions for the values at i, one per lane of V (double, DoublePair or,
// where compiled for AVX, DoubleQuad). Each writes its estimates and, per lane, 1 where the
// estimate is certain to round to the library's float and 0 where the library must decide, and
// returns those flags.
namespace duckestimates
{
// (20 log10 (sqrt (meanSquare)), at least -100) - threshold: the estimates in `diff`, the flags
// returned.
template <typename V>
forcedinline V decibelsAboveOf (V meanSquare, double threshold, V& diff) noexcept
{
    const V one = same<V> (1.0), zero = same<V> (0.0);
    const V level = squareRoot (meanSquare);
    const V levelDb = quickdb::decibels (level);
    diff = levelDb - same<V> (threshold);
    // The estimate counts where the level lies in its range (NaN does not) and no clamp to
    // -100 dB can be near.
    return quickdb::roundsClearly (diff, same<V> (1.0e-10)) * whereGreater (same<V> (0.99999e-5), level, zero, one)
           * whereGreater (same<V> (1.0e30), level, one, zero) * whereGreater (levelDb, same<V> (-99.99999), one, zero);
}

template <typename V>
forcedinline V decibelsAbove (const double* meanSquares, double threshold, double* values, double* quick, int i) noexcept
{
    V v;
    const V q = decibelsAboveOf (lanesOf<V> (meanSquares + i), threshold, v);
    spread (v, values + i);
    spread (q, quick + i);
    return q;
}

// 10^z for z = dB / 20: the estimates in `estimate`, the flags returned. Outside the quick path's
// range (NaN included), or where its estimate lies too near a rounding boundary (within 0.005 of
// a float step; the library's powf strays from the nearest float only within 0.0016 of one), the
// library decides.
template <typename V>
forcedinline V powerOfTenOf (V power, V& estimate) noexcept
{
    const V one = same<V> (1.0), zero = same<V> (0.0);
    estimate = quickdb::powerOfTen (power);
    return quickdb::roundsClearly (estimate, same<V> (6.0e-10) * estimate)
           * whereGreater (absolute (power), same<V> (5.0), zero, one) * whereEqual (power, power, one, zero);
}

template <typename V>
forcedinline V powerOfTen (const double* z, double* estimates, double* quick, int i) noexcept
{
    V estimate;
    const V q = powerOfTenOf (lanesOf<V> (z + i), estimate);
    spread (estimate, estimates + i);
    spread (q, quick + i);
    return q;
}

// A ducker's gain curve in one of its modes (DuckCompressor::Mode: duck 0, kcud 1, gate 2), with
// its single-precision constants held as doubles: m is half the knee, slope the factor of the
// straight part and kneeScale that of the knee's square.
struct Curve
{
    int mode;
    double threshold, kneeWidth, m, slope, kneeScale;
};

// The gain in decibels for the level diffs of the lanes (each a float held as a double): the
// same single-precision steps as DuckCompressor::curve, each rounded to single.
template <typename V, int mode>
forcedinline V curve (V diff, const Curve& c) noexcept
{
    const V zero = same<V> (0.0), m = same<V> (c.m), minusM = same<V> (-c.m);
    const V linear = roundedToSingle (same<V> (c.slope) * diff);
    const V side = roundedToSingle (mode == 0 ? diff + m : diff - m);
    const V knee = roundedToSingle (roundedToSingle (roundedToSingle (side * side) * same<V> (c.kneeScale)) / same<V> (c.kneeWidth));
    if constexpr (mode == 0)
        return whereGreater (diff, minusM, whereGreater (diff, m, linear, knee), zero);
    else
        return whereGreater (minusM, diff, linear, whereGreater (m, diff, knee, zero));
}

// The whole gain computer for the mean squares at i: the level above the threshold, the curve,
// and the gain as a float (held as a double) in gains; in duck mode `keeps` holds 0 where the
// ducking of -100 dB or more silences the sample and 1 elsewhere. Returns 1 per lane where both
// quick conversions count, and 0 where the library must decide; the same flags go to quick.
template <typename V, int mode>
forcedinline V gains (const double* meanSquares, const Curve& c, double* gainsOut, double* keeps, double* quick, int i) noexcept
{
    V diff, estimate;
    const V levelFlags = decibelsAboveOf (lanesOf<V> (meanSquares + i), c.threshold, diff);
    V value = curve<V, mode> (roundedToSingle (diff), c);
    if constexpr (mode == 0)
    {
        const V floor = same<V> (-100.0);
        spread (whereGreater (value, floor, same<V> (1.0), same<V> (0.0)), keeps + i);
        value = whereGreater (value, floor, value, same<V> (0.0));
    }
    const V gainFlags = powerOfTenOf (roundedToSingle (value * same<V> (static_cast<double> (0.05f))), estimate);
    spread (roundedToSingle (estimate), gainsOut + i);
    const V flags = levelFlags * gainFlags;
    spread (flags, quick + i);
    return flags;
}

// decibelsAbove and powerOfTen over the values from 0 to n, and gains over the mean squares from
// 0 to n, four at a time, where the processor has AVX: they return how many they worked out (a
// multiple of four) and whether every estimate among them counts.
int decibelsAboveWide (const double* meanSquares, double threshold, double* values, double* quick, int n,
                       bool& allQuick) noexcept;
int powerOfTenWide (const double* z, double* estimates, double* quick, int n, bool& allQuick) noexcept;
int gainsWide (const double* meanSquares, const Curve& c, double* gainsOut, double* keeps, double* quick, int n,
               bool& allQuick) noexcept;
} // namespace duckestimates
