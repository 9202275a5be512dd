#pragma once

// dsp/lanes: arithmetic on several channels, lines or oscillators side by side (two lanes in SSE2,
// four in AVX), the kernels built on it, and the processor check that chooses the wide kernels.
// Every lane computes what the scalar code computes, so the output does not depend on the width.

#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Two doubles processed side by side, for two channels that run the same arithmetic on their own
// samples. Each lane computes exactly what the scalar expression computes (one rounding per
// operation, nothing fused), so a channel's output does not depend on whether it ran alone or
// paired. Loads and stores expect 16-byte alignment.
//
// The free functions below have a scalar overload with the same semantics, so that one template
// serves a channel alone (double) and a pair (DoublePair).
struct DoublePair
{
#if defined(__SSE2__) || defined(_M_X64)
    __m128d v;

    static DoublePair load (const double* p) noexcept { return { _mm_load_pd (p) }; }
    static DoublePair loadUnaligned (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static DoublePair of (double first, double second) noexcept { return { _mm_set_pd (second, first) }; }
    static DoublePair both (double value) noexcept { return { _mm_set1_pd (value) }; }
    static DoublePair zero() noexcept { return { _mm_setzero_pd() }; }
    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    void storeUnaligned (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

    // a > b ? a : b and a < b ? a : b per lane (a NaN in either gives b).
    friend DoublePair greaterOf (DoublePair a, DoublePair b) noexcept { return { _mm_max_pd (a.v, b.v) }; }
    friend DoublePair lesserOf (DoublePair a, DoublePair b) noexcept { return { _mm_min_pd (a.v, b.v) }; }
    friend DoublePair absolute (DoublePair a) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }
    friend DoublePair squareRoot (DoublePair x) noexcept { return { _mm_sqrt_pd (x.v) }; }
    // Each lane rounded to single precision and back.
    friend DoublePair roundedToSingle (DoublePair a) noexcept { return { _mm_cvtps_pd (_mm_cvtpd_ps (a.v)) }; }
    // Each lane's whole part for lanes from 0 to 2^31 (as a conversion to an unsigned int and back),
    // the whole parts also stored as integers.
    friend DoublePair wholePart (DoublePair a, std::int32_t* wholes) noexcept
    {
        const __m128i w = _mm_cvttpd_epi32 (a.v);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (wholes), w);
        return { _mm_cvtepi32_pd (w) };
    }
    // value where the lane's flag is set, +0 elsewhere.
    friend DoublePair keptWhere (DoublePair value, DoublePair flags) noexcept { return { _mm_and_pd (value.v, flags.v) }; }
    static DoublePair flags (bool first, bool second) noexcept
    {
        return { _mm_castsi128_pd (_mm_set_epi64x (second ? -1 : 0, first ? -1 : 0)) };
    }
    // a > b ? then : otherwise per lane.
    friend DoublePair whereGreater (DoublePair a, DoublePair b, DoublePair then, DoublePair otherwise) noexcept
    {
        const __m128d mask = _mm_cmpgt_pd (a.v, b.v);
        return { _mm_or_pd (_mm_and_pd (mask, then.v), _mm_andnot_pd (mask, otherwise.v)) };
    }
    // a == b ? then : otherwise per lane.
    friend DoublePair whereEqual (DoublePair a, DoublePair b, DoublePair then, DoublePair otherwise) noexcept
    {
        const __m128d mask = _mm_cmpeq_pd (a.v, b.v);
        return { _mm_or_pd (_mm_and_pd (mask, then.v), _mm_andnot_pd (mask, otherwise.v)) };
    }
#else
    double a, b;

    static DoublePair load (const double* p) noexcept { return { p[0], p[1] }; }
    static DoublePair loadUnaligned (const double* p) noexcept { return { p[0], p[1] }; }
    static DoublePair of (double first, double second) noexcept { return { first, second }; }
    static DoublePair both (double value) noexcept { return { value, value }; }
    static DoublePair zero() noexcept { return { 0.0, 0.0 }; }
    void store (double* p) const noexcept { p[0] = a; p[1] = b; }
    void storeUnaligned (double* p) const noexcept { p[0] = a; p[1] = b; }
    double first() const noexcept { return a; }
    double second() const noexcept { return b; }

    friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return { x.a + y.a, x.b + y.b }; }
    friend DoublePair operator- (DoublePair x, DoublePair y) noexcept { return { x.a - y.a, x.b - y.b }; }
    friend DoublePair operator* (DoublePair x, DoublePair y) noexcept { return { x.a * y.a, x.b * y.b }; }
    friend DoublePair operator/ (DoublePair x, DoublePair y) noexcept { return { x.a / y.a, x.b / y.b }; }

    friend DoublePair greaterOf (DoublePair x, DoublePair y) noexcept { return { x.a > y.a ? x.a : y.a, x.b > y.b ? x.b : y.b }; }
    friend DoublePair lesserOf (DoublePair x, DoublePair y) noexcept { return { x.a < y.a ? x.a : y.a, x.b < y.b ? x.b : y.b }; }
    friend DoublePair absolute (DoublePair x) noexcept { return { std::abs (x.a), std::abs (x.b) }; }
    friend DoublePair squareRoot (DoublePair x) noexcept { return { std::sqrt (x.a), std::sqrt (x.b) }; }
    friend DoublePair roundedToSingle (DoublePair x) noexcept
    {
        return { static_cast<double> (static_cast<float> (x.a)), static_cast<double> (static_cast<float> (x.b)) };
    }
    friend DoublePair keptWhere (DoublePair value, DoublePair flags) noexcept
    {
        return { flags.a != 0.0 ? value.a : 0.0, flags.b != 0.0 ? value.b : 0.0 };
    }
    friend DoublePair wholePart (DoublePair x, std::int32_t* wholes) noexcept
    {
        wholes[0] = static_cast<std::int32_t> (x.a);
        wholes[1] = static_cast<std::int32_t> (x.b);
        return { static_cast<double> (wholes[0]), static_cast<double> (wholes[1]) };
    }
    static DoublePair flags (bool first, bool second) noexcept { return { first ? 1.0 : 0.0, second ? 1.0 : 0.0 }; }
    friend DoublePair whereGreater (DoublePair x, DoublePair y, DoublePair then, DoublePair otherwise) noexcept
    {
        return { x.a > y.a ? then.a : otherwise.a, x.b > y.b ? then.b : otherwise.b };
    }
    friend DoublePair whereEqual (DoublePair x, DoublePair y, DoublePair then, DoublePair otherwise) noexcept
    {
        return { x.a == y.a ? then.a : otherwise.a, x.b == y.b ? then.b : otherwise.b };
    }
#endif

    DoublePair& operator+= (DoublePair other) noexcept { return *this = *this + other; }
};

// The scalar companions: the same comparisons, so NaN handling matches lane for lane.
inline double greaterOf (double a, double b) noexcept { return a > b ? a : b; }
inline double lesserOf (double a, double b) noexcept { return a < b ? a : b; }
inline double absolute (double a) noexcept { return std::abs (a); }
inline double squareRoot (double a) noexcept { return std::sqrt (a); }
inline double roundedToSingle (double a) noexcept { return static_cast<double> (static_cast<float> (a)); }
inline double whereGreater (double a, double b, double then, double otherwise) noexcept { return a > b ? then : otherwise; }
inline double whereEqual (double a, double b, double then, double otherwise) noexcept { return a == b ? then : otherwise; }
inline double keptWhere (double value, double flag) noexcept { return flag != 0.0 ? value : 0.0; }
inline double wholePart (double a, std::int32_t* wholes) noexcept
{
    wholes[0] = static_cast<std::int32_t> (a);
    return static_cast<double> (wholes[0]);
}

// Templates that serve one channel (V = double) and two side by side (V = DoublePair).
template <typename V>
constexpr int laneCount = std::is_same_v<V, double> ? 1 : 2;

// The same value in every lane.
template <typename V>
V same (double value) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        return value;
    else
        return DoublePair::both (value);
}

// A value per lane from an array of one value per channel, and back.
template <typename V>
V lanesOf (const double* values) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        return values[0];
    else
        return DoublePair::of (values[0], values[1]);
}

template <typename V>
void spread (V value, double* values) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        values[0] = value;
    else
        value.store (values);
}

// Sample i of each channel, one channel per lane, and back.
template <typename V>
V lanesAt (const double* const* channels, int i) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        return channels[0][i];
    else
        return DoublePair::of (channels[0][i], channels[1][i]);
}

template <typename V>
void spreadAt (V value, double* const* channels, int i) noexcept
{
    if constexpr (std::is_same_v<V, double>)
    {
        channels[0][i] = value;
    }
    else
    {
        alignas (16) double values[2];
        value.store (values);
        channels[0][i] = values[0];
        channels[1][i] = values[1];
    }
}

// Flags for keptWhere, one per channel.
template <typename V>
V flagsOf (const bool* flags) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        return flags[0] ? 1.0 : 0.0;
    else
        return DoublePair::flags (flags[0], flags[1]);
}
