/*
 * Takes one tap into the running sums: the AVX kernel covers whole groups of four when allowed,
 * then pairs and single samples finish from where it stopped, all with the same rounding to
 * single.
 */
#include "dsp/lanes/TapSum.h"

#include "dsp/lanes/CpuFeatures.h"

namespace tapsum
{
namespace
{
template <Step step>
void takeFrom (int from, double* sums, const double* x, int n, double gain) noexcept
{
    // Pairs start at `from`; when n - from is odd, the last sample is done alone below.
    const int done = from + takeLanes<DoublePair, step> (sums + from, x + from, n - from, gain);
    for (int i = done; i < n; ++i)
    {
        const double term = x[i] * gain;
        if constexpr (step == Step::first)
            sums[i] = roundedToSingle (term);
        else if constexpr (step == Step::add)
            sums[i] = roundedToSingle (sums[i] + term);
        else
            sums[i] = roundedToSingle (sums[i] - term);
    }
}
} // namespace

void take (double* sums, const double* x, int n, double gain, Step step, bool wide) noexcept
{
    const int from = wide && cpufeatures::hasAvx() ? takeWide (sums, x, n, gain, step) : 0;
    if (step == Step::first)
        takeFrom<Step::first> (from, sums, x, n, gain);
    else if (step == Step::add)
        takeFrom<Step::add> (from, sums, x, n, gain);
    else
        takeFrom<Step::subtract> (from, sums, x, n, gain);
}
} // namespace tapsum
