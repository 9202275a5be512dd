#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Two doubles processed side by side, for two channels that run the same arithmetic on their own
// samples. Each lane computes exactly what the scalar expression computes (one rounding per
// operation, nothing fused), so a channel's output does not depend on whether it ran alone or
// paired. Loads and stores expect 16-byte alignment.
struct DoublePair
{
#if defined(__SSE2__) || defined(_M_X64)
    __m128d v;

    static DoublePair load (const double* p) noexcept { return { _mm_load_pd (p) }; }
    static DoublePair of (double first, double second) noexcept { return { _mm_set_pd (second, first) }; }
    static DoublePair zero() noexcept { return { _mm_setzero_pd() }; }
    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
#else
    double a, b;

    static DoublePair load (const double* p) noexcept { return { p[0], p[1] }; }
    static DoublePair of (double first, double second) noexcept { return { first, second }; }
    static DoublePair zero() noexcept { return { 0.0, 0.0 }; }
    void store (double* p) const noexcept { p[0] = a; p[1] = b; }
    double first() const noexcept { return a; }
    double second() const noexcept { return b; }

    friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return { x.a + y.a, x.b + y.b }; }
    friend DoublePair operator* (DoublePair x, DoublePair y) noexcept { return { x.a * y.a, x.b * y.b }; }
#endif

    DoublePair& operator+= (DoublePair other) noexcept { return *this = *this + other; }
};
