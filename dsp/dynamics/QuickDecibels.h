#pragma once

#include "dsp/lanes/DoublePair.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

// Quick estimates of 20 log10 (x) and 10^z in double precision, for code whose result is rounded
// to single precision afterwards. The estimates are far closer to the true values (about 1e-11)
// than a single-precision step (about 6e-8 relative), so where a whole margin around an estimate
// rounds to one float, that float is what the library's functions give too; near a rounding
// boundary the caller asks the library instead. Neither function handles zero, infinities, NaN or
// numbers outside the stated ranges: callers check before (the estimates of such inputs are
// meaningless but harmless). V is double, or DoublePair for two values side by side. They sit in
// loops over blocks and are always inlined there.
namespace quickdb
{
// x = mantissa x 2^exponent with the mantissa in [1, 2), for a positive normal x.
inline void splitBinary (double x, double& exponent, double& mantissa) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    exponent = static_cast<double> (static_cast<int> ((bits >> 52) & 0x7ff) - 1023);
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    std::memcpy (&mantissa, &bits, sizeof mantissa);
}

forcedinline void splitBinary (DoublePair x, DoublePair& exponent, DoublePair& mantissa) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    // The biased exponent, an integer below 2^11, becomes a double by the 2^52 trick: placed in the
    // low bits of 2^52's pattern it reads as 2^52 + e.
    const __m128i bits = _mm_castpd_si128 (x.v);
    const __m128i biased = _mm_and_si128 (_mm_srli_epi64 (bits, 52), _mm_set1_epi64x (0x7ff));
    const __m128d twoTo52 = _mm_set1_pd (4503599627370496.0);
    const __m128d e = _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (biased, _mm_castpd_si128 (twoTo52))), twoTo52);
    exponent = { _mm_sub_pd (e, _mm_set1_pd (1023.0)) };
    mantissa = { _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffll)),
                                                 _mm_set1_epi64x (0x3ff0000000000000ll))) };
#else
    double e[2], m[2];
    splitBinary (x.first(), e[0], m[0]);
    splitBinary (x.second(), e[1], m[1]);
    exponent = DoublePair::of (e[0], e[1]);
    mantissa = DoublePair::of (m[0], m[1]);
#endif
}

// 2^whole for an integral whole from -1022 to 1023.
inline double powerOfTwo (double whole) noexcept
{
    const auto bits = static_cast<std::uint64_t> (static_cast<int> (whole) + 1023) << 52;
    double result;
    std::memcpy (&result, &bits, sizeof result);
    return result;
}

forcedinline DoublePair powerOfTwo (DoublePair whole) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    // whole + 1023 + 2^52 holds the biased exponent in its low bits; shifted up by 52 it is 2^whole.
    const __m128d biased = _mm_add_pd (whole.v, _mm_set1_pd (4503599627370496.0 + 1023.0));
    return { _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (biased), 52)) };
#else
    return DoublePair::of (powerOfTwo (whole.first()), powerOfTwo (whole.second()));
#endif
}

// 20 log10 (x) for a positive normal x, within 1e-11 dB for x between 1e-30 and 1e30.
template <typename V>
forcedinline V decibels (V x) noexcept
{
    V exponent, m;
    splitBinary (x, exponent, m);
    const V above = whereGreater (m, same<V> (1.4142135623730951), same<V> (1.0), same<V> (0.0));
    m = whereGreater (m, same<V> (1.4142135623730951), m * same<V> (0.5), m);
    exponent = exponent + above;

    // ln m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| <= 0.1716: the odd series to s^13 leaves
    // less than 5e-13.
    const V s = (m - same<V> (1.0)) / (m + same<V> (1.0));
    const V s2 = s * s;
    V series = same<V> (1.0 / 13.0);
    for (const double c : { 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0 })
        series = series * s2 + same<V> (c);
    const V lnM = same<V> (2.0) * s * series;

    constexpr double ln2 = 0.69314718055994530942;
    constexpr double twentyOverLn10 = 8.6858896380650365530; // 20 / ln 10
    return (exponent * same<V> (ln2) + lnM) * same<V> (twentyOverLn10);
}

// 10^z for |z| <= 8, within 1e-11 relative (for other z a meaningless finite number).
template <typename V>
forcedinline V powerOfTen (V z) noexcept
{
    constexpr double log2Of10 = 3.3219280948873623479;
    constexpr double ln2 = 0.69314718055994530942;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    // Limited so that the power of two stays representable for any input, NaN included.
    const V t = greaterOf (lesserOf (z * same<V> (log2Of10), same<V> (1000.0)), same<V> (-1000.0));
    const V whole = (t + same<V> (roundingShift)) - same<V> (roundingShift);
    const V f = (t - whole) * same<V> (ln2); // |f| <= 0.347

    // e^f by its Taylor series to f^9: the rest is below 1e-11.
    V series = same<V> (1.0 / 362880.0);
    for (const double c : { 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        series = series * f + same<V> (c);
    return series * powerOfTwo (whole);
}

// 1 where v - margin and v + margin round to the same float as v, else 0.
template <typename V>
forcedinline V roundsClearly (V v, V margin) noexcept
{
    const V nearest = roundedToSingle (v);
    const V one = same<V> (1.0), zero = same<V> (0.0);
    return whereEqual (roundedToSingle (v - margin), nearest, whereEqual (roundedToSingle (v + margin), nearest, one, zero), zero);
}
} // namespace quickdb
