// The AVX kernel of SymmetricSums.h. Only this function is compiled for AVX, and it is called only
// where the processor has it; the file includes nothing that could leave AVX copies of shared
// inline code behind.
#include "dsp/CpuFeatures.h"

#include <cstddef>

#if K746_WIDE_KERNELS
 #include <immintrin.h>

namespace symmetricsums
{
void narrow (const double* history, const double* taps, std::size_t length, std::size_t terms, std::size_t count,
             double* sums) noexcept;

__attribute__ ((target ("avx"))) void wide (const double* history, const double* taps, std::size_t length,
                                            std::size_t terms, std::size_t count, double* sums) noexcept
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
#endif
