#include "dsp/lanes/SymmetricSums.h"

#include "dsp/lanes/CpuFeatures.h"
#include "dsp/lanes/DoublePair.h"

namespace symmetricsums
{
void narrow (const double* history, const double* taps, std::size_t length, std::size_t terms, std::size_t count,
             double* sums) noexcept
{
    for (std::size_t k = 0; k < count; ++k)
    {
        // Walking both ends with pointers, unrolled: the loop's own bookkeeping costs as much as a
        // term otherwise. The terms are still added one after another, in order.
        auto sum = DoublePair::zero();
        const double* low = history + 2 * k;
        const double* high = history + 2 * (k + length - 1);
        const double* tap = taps;
#if defined(__GNUC__)
 #pragma GCC unroll 8
#endif
        for (std::size_t j = 0; j < terms; ++j, low += 2, high -= 2, tap += 4)
            sum += (DoublePair::load (low) + DoublePair::load (high)) * DoublePair::load (tap);
        sum.store (sums + 2 * k);
    }
}

Kernel widest() noexcept
{
    return cpufeatures::hasAvx() ? wide : narrow;
}
} // namespace symmetricsums
