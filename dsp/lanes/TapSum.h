#pragma once

#include "dsp/lanes/DoublePair.h"

#include <juce_core/juce_core.h>

// A tap's samples, scaled by a gain, taken into a running sum in single precision:
// sums[i] = single (x[i] x gain) for the first tap, then single (sums[i] + x[i] x gain) or
// single (sums[i] - x[i] x gain) for each further one, with `single` the rounding to single
// precision (held as a double).
namespace tapsum
{
enum class Step
{
    first,
    add,
    subtract
};

// Over n samples: four at a time where the processor has AVX (unless `wide` is false), two at a
// time otherwise.
void take (double* sums, const double* x, int n, double gain, Step step, bool wide = true) noexcept;

// The samples from 0 to a multiple of the lanes of V, which it returns.
template <typename V, Step step>
forcedinline int takeLanes (double* sums, const double* x, int n, double gain) noexcept
{
    constexpr int lanes = laneCount<V>;
    const V g = same<V> (gain);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const V term = V::loadUnaligned (x + i) * g;
        if constexpr (step == Step::first)
            roundedToSingle (term).storeUnaligned (sums + i);
        else if constexpr (step == Step::add)
            roundedToSingle (V::loadUnaligned (sums + i) + term).storeUnaligned (sums + i);
        else
            roundedToSingle (V::loadUnaligned (sums + i) - term).storeUnaligned (sums + i);
    }
    return i;
}

// takeLanes for four lanes in 256-bit registers: only where the processor has AVX.
int takeWide (double* sums, const double* x, int n, double gain, Step step) noexcept;
} // namespace tapsum
