#pragma once

// Four doubles in one 256-bit AVX register: DoublePair's operations, lane for lane the same
// arithmetic (one rounding per operation, nothing fused), for stretches of independent values.
// Include it only where the code is compiled for AVX, and run that code only where the processor
// has it (see CpuFeatures.h).
#include "dsp/lanes/DoublePair.h"

#include <juce_core/juce_core.h>

#include <immintrin.h>

struct DoubleQuad
{
    __m256d v;

    static DoubleQuad loadUnaligned (const double* p) noexcept { return { _mm256_loadu_pd (p) }; }
    forcedinline static DoubleQuad of (double a, double b, double c, double d) noexcept { return { _mm256_set_pd (d, c, b, a) }; }
    static DoubleQuad both (double value) noexcept { return { _mm256_set1_pd (value) }; }
    void storeUnaligned (double* p) const noexcept { _mm256_storeu_pd (p, v); }

    // The four lanes multiplied together.
    double product() const noexcept
    {
        const __m128d halves = _mm_mul_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
        return _mm_cvtsd_f64 (_mm_mul_sd (halves, _mm_unpackhi_pd (halves, halves)));
    }
};

// Free functions rather than friends defined in the class: GCC does not give those the AVX target
// of the code around them.
forcedinline DoubleQuad operator+ (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
forcedinline DoubleQuad operator- (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
forcedinline DoubleQuad operator* (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
forcedinline DoubleQuad operator/ (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_div_pd (a.v, b.v) }; }

// As DoublePair's: a NaN in either operand gives b.
forcedinline DoubleQuad greaterOf (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_max_pd (a.v, b.v) }; }
forcedinline DoubleQuad lesserOf (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_min_pd (a.v, b.v) }; }
forcedinline DoubleQuad absolute (DoubleQuad a) noexcept { return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v) }; }
forcedinline DoubleQuad squareRoot (DoubleQuad x) noexcept { return { _mm256_sqrt_pd (x.v) }; }
forcedinline DoubleQuad wholePart (DoubleQuad a, std::int32_t* wholes) noexcept
{
    const __m128i w = _mm256_cvttpd_epi32 (a.v);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (wholes), w);
    return { _mm256_cvtepi32_pd (w) };
}
forcedinline DoubleQuad roundedToSingle (DoubleQuad a) noexcept { return { _mm256_cvtps_pd (_mm256_cvtpd_ps (a.v)) }; }
// a > b ? then : otherwise and a == b ? then : otherwise per lane (false where either is NaN).
forcedinline DoubleQuad whereGreater (DoubleQuad a, DoubleQuad b, DoubleQuad then, DoubleQuad otherwise) noexcept
{
    const __m256d mask = _mm256_cmp_pd (a.v, b.v, _CMP_GT_OQ);
    return { _mm256_or_pd (_mm256_and_pd (mask, then.v), _mm256_andnot_pd (mask, otherwise.v)) };
}

forcedinline DoubleQuad whereEqual (DoubleQuad a, DoubleQuad b, DoubleQuad then, DoubleQuad otherwise) noexcept
{
    const __m256d mask = _mm256_cmp_pd (a.v, b.v, _CMP_EQ_OQ);
    return { _mm256_or_pd (_mm256_and_pd (mask, then.v), _mm256_andnot_pd (mask, otherwise.v)) };
}

template <>
constexpr int laneCount<DoubleQuad> = 4;

template <>
forcedinline DoubleQuad same<DoubleQuad> (double value) noexcept
{
    return DoubleQuad::both (value);
}

template <>
forcedinline DoubleQuad lanesOf<DoubleQuad> (const double* values) noexcept
{
    return DoubleQuad::loadUnaligned (values);
}

template <>
forcedinline void spread<DoubleQuad> (DoubleQuad value, double* values) noexcept
{
    value.storeUnaligned (values);
}

namespace quickdb
{
// See the DoublePair versions in QuickDecibels.h. AVX has no 256-bit integer operations: the
// exponents pass through four 32-bit integers.
forcedinline void splitBinary (DoubleQuad x, DoubleQuad& exponent, DoubleQuad& mantissa) noexcept
{
    // The high 32 bits of each double hold its sign, biased exponent and top mantissa bits.
    const __m128 low = _mm_castpd_ps (_mm256_castpd256_pd128 (x.v));
    const __m128 high = _mm_castpd_ps (_mm256_extractf128_pd (x.v, 1));
    const __m128i words = _mm_castps_si128 (_mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
    const __m128i biased = _mm_and_si128 (_mm_srli_epi32 (words, 20), _mm_set1_epi32 (0x7ff));
    exponent = { _mm256_sub_pd (_mm256_cvtepi32_pd (biased), _mm256_set1_pd (1023.0)) };
    mantissa = { _mm256_or_pd (_mm256_and_pd (x.v, _mm256_castsi256_pd (_mm256_set1_epi64x (0x000fffffffffffffll))),
                               _mm256_castsi256_pd (_mm256_set1_epi64x (0x3ff0000000000000ll))) };
}

forcedinline DoubleQuad powerOfTwo (DoubleQuad whole) noexcept
{
    // The biased exponents as 32-bit integers, moved to the top of each double's high word.
    const __m128i biased = _mm_slli_epi32 (_mm256_cvtpd_epi32 (_mm256_add_pd (whole.v, _mm256_set1_pd (1023.0))), 20);
    const __m128i zero = _mm_setzero_si128();
    const __m128d first = _mm_castsi128_pd (_mm_unpacklo_epi32 (zero, biased));
    const __m128d second = _mm_castsi128_pd (_mm_unpackhi_epi32 (zero, biased));
    return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (first), second, 1) };
}
} // namespace quickdb
