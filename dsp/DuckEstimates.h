#pragma once

#include "dsp/QuickDecibels.h"

// The ducker's quick conversions for the values at i, one per lane of V (double, DoublePair or,
// where compiled for AVX, DoubleQuad). Each writes its estimates and, per lane, 1 where the
// estimate is certain to round to the library's float and 0 where the library must decide, and
// returns those flags.
namespace duckestimates
{
// (20 log10 (sqrt (meanSquare)), at least -100) - threshold.
template <typename V>
forcedinline V decibelsAbove (const double* meanSquares, double threshold, double* values, double* quick, int i) noexcept
{
    const V one = same<V> (1.0), zero = same<V> (0.0);
    const V level = squareRoot (lanesOf<V> (meanSquares + i));
    const V levelDb = quickdb::decibels (level);
    const V v = levelDb - same<V> (threshold);
    // The estimate counts where the level lies in its range (NaN does not) and no clamp to
    // -100 dB can be near.
    const V q = quickdb::roundsClearly (v, same<V> (1.0e-10)) * whereGreater (same<V> (0.99999e-5), level, zero, one)
                * whereGreater (same<V> (1.0e30), level, one, zero) * whereGreater (levelDb, same<V> (-99.99999), one, zero);
    spread (v, values + i);
    spread (q, quick + i);
    return q;
}

// 10^z for z = dB / 20. Outside the quick path's range (NaN included), or where its estimate lies
// too near a rounding boundary (within 0.005 of a float step; the library's powf strays from the
// nearest float only within 0.0016 of one), the library decides.
template <typename V>
forcedinline V powerOfTen (const double* z, double* estimates, double* quick, int i) noexcept
{
    const V one = same<V> (1.0), zero = same<V> (0.0);
    const V power = lanesOf<V> (z + i);
    const V estimate = quickdb::powerOfTen (power);
    const V q = quickdb::roundsClearly (estimate, same<V> (6.0e-10) * estimate)
                * whereGreater (absolute (power), same<V> (5.0), zero, one) * whereEqual (power, power, one, zero);
    spread (estimate, estimates + i);
    spread (q, quick + i);
    return q;
}

// The same over values from 0 to n, four at a time, where the processor has AVX: they return how
// many they worked out (a multiple of four) and whether every estimate among them counts.
int decibelsAboveWide (const double* meanSquares, double threshold, double* values, double* quick, int n,
                       bool& allQuick) noexcept;
int powerOfTenWide (const double* z, double* estimates, double* quick, int n, bool& allQuick) noexcept;
} // namespace duckestimates
