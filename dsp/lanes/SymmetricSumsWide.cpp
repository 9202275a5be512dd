// The AVX kernel of SymmetricSums.h, called only where the processor has AVX. Everything included
// before the AVX region is compiled as for the rest of the program.
#include "dsp/lanes/CpuFeatures.h"

#include <cstddef>

#if K746_WIDE_KERNELS
 #include <immintrin.h>

 #pragma GCC push_options
 #pragma GCC target("avx")

 #include "dsp/lanes/SymmetricSums.h"

namespace symmetricsums
{
void wide (const double* history, const double* taps, std::size_t length, std::size_t terms, std::size_t count,
           double* sums) noexcept
{
    std::size_t k = 0;
    for (; k + 1 < count; k += 2)
    {
        // Window k in the low half of each register and window k + 1 in the high half: a window's
        // places lie one pair after the previous window's, so one unaligned load takes both.
        __m256d sum = _mm256_setzero_pd();
        const double* low = history + 2 * k;
        const double* high = history + 2 * (k + length - 1);
        const double* tap = taps;
 #pragma GCC unroll 8
        for (std::size_t j = 0; j < terms; ++j, low += 2, high -= 2, tap += 4)
            sum = _mm256_add_pd (sum, _mm256_mul_pd (_mm256_add_pd (_mm256_loadu_pd (low), _mm256_loadu_pd (high)),
                                                     _mm256_loadu_pd (tap)));
        _mm256_storeu_pd (sums + 2 * k, sum);
    }

    if (k < count)
        narrow (history + 2 * k, taps, length, terms, 1, sums + 2 * k);
}
} // namespace symmetricsums

 #pragma GCC pop_options
#else
 #include "dsp/lanes/SymmetricSums.h"

namespace symmetricsums
{
void wide (const double* history, const double* taps, std::size_t length, std::size_t terms, std::size_t count,
           double* sums) noexcept
{
    narrow (history, taps, length, terms, count, sums);
}
} // namespace symmetricsums
#endif
