#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

// Quick estimates of 20 log10 (x) and 10^z in double precision, for code whose result is rounded
// to single precision afterwards. The estimates are far closer to the true values (about 1e-13)
// than a single-precision step (about 6e-8 relative), so where a whole margin around an estimate
// rounds to one float, that float is what the library's functions give too; near a rounding
// boundary the caller asks the library instead. Neither function handles zero, infinities, NaN or
// numbers outside the stated ranges: callers check before.
namespace quickdb
{
// 20 log10 (x) for a positive normal double x, within 1e-11 dB for x between 1e-30 and 1e30.
inline double decibels (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int exponent = static_cast<int> ((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull; // mantissa in [1, 2)
    double m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++exponent;
    }

    // ln m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| <= 0.1716: the odd series to s^13 leaves
    // less than 5e-13.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double series = 1.0 / 13.0;
    for (const double c : { 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0 })
        series = series * s2 + c;
    const double lnM = 2.0 * s * series;

    constexpr double ln2 = 0.69314718055994530942;
    constexpr double twentyOverLn10 = 8.6858896380650365530; // 20 / ln 10
    return (static_cast<double> (exponent) * ln2 + lnM) * twentyOverLn10;
}

// 10^z for |z| <= 8, within 1e-11 relative.
inline double powerOfTen (double z) noexcept
{
    constexpr double log2Of10 = 3.3219280948873623479;
    constexpr double ln2 = 0.69314718055994530942;
    const double t = z * log2Of10;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const double whole = (t + roundingShift) - roundingShift;
    const double f = (t - whole) * ln2; // |f| <= 0.347

    // e^f by its Taylor series to f^9: the rest is below 1e-11.
    double series = 1.0 / 362880.0;
    for (const double c : { 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        series = series * f + c;

    const auto scaleBits = static_cast<std::uint64_t> (static_cast<int> (whole) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return series * scale;
}

// The float nearest v, when v - margin and v + margin round to that same float.
inline bool roundsClearly (double v, double margin, float& out) noexcept
{
    const auto nearest = static_cast<float> (v);
    if (static_cast<float> (v - margin) != nearest || static_cast<float> (v + margin) != nearest)
        return false;
    out = nearest;
    return true;
}
} // namespace quickdb
