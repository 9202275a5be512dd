#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Zeroes n samples with plain 16-byte stores, 64 bytes per step. For the slices of silence the
// long delay lines clear a block at a time: as fast as memset here, and, unlike memset's
// rep stosb (which instruction counters count byte by byte), it costs in instructions what it
// costs in time.
template <typename Sample>
void zeroFill (Sample* p, std::size_t n) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    Sample* end = p + n;
    while (p < end && (reinterpret_cast<std::uintptr_t> (p) & 15) != 0)
        *p++ = Sample (0);

    const __m128i zero = _mm_setzero_si128();
    constexpr std::size_t perStep = 64 / sizeof (Sample);
    for (; static_cast<std::size_t> (end - p) >= perStep; p += perStep)
    {
        auto* q = reinterpret_cast<__m128i*> (p);
        _mm_store_si128 (q, zero);
        _mm_store_si128 (q + 1, zero);
        _mm_store_si128 (q + 2, zero);
        _mm_store_si128 (q + 3, zero);
    }

    while (p < end)
        *p++ = Sample (0);
#else
    for (std::size_t i = 0; i < n; ++i)
        p[i] = Sample (0);
#endif
}
