// The tap sums four samples at a time. Everything included before the AVX region is compiled as
// for the rest of the program; inside it only code of this file's own instantiations for
// DoubleQuad is made, so no AVX copy of shared inline code can stand in for the ordinary one.
#include "dsp/lanes/CpuFeatures.h"
#include "dsp/lanes/DoublePair.h"

#include <juce_core/juce_core.h>

#if K746_WIDE_KERNELS
 #include <immintrin.h>

 #pragma GCC push_options
 #pragma GCC target("avx")

 #include "dsp/lanes/DoubleQuad.h"
 #include "dsp/lanes/TapSum.h"

namespace tapsum
{
int takeWide (double* sums, const double* x, int n, double gain, Step step) noexcept
{
    if (step == Step::first)
        return takeLanes<DoubleQuad, Step::first> (sums, x, n, gain);
    if (step == Step::add)
        return takeLanes<DoubleQuad, Step::add> (sums, x, n, gain);
    return takeLanes<DoubleQuad, Step::subtract> (sums, x, n, gain);
}
} // namespace tapsum

 #pragma GCC pop_options
#else
 #include "dsp/lanes/TapSum.h"

// Never called without AVX; the ordinary path does all the work.
int tapsum::takeWide (double*, const double*, int, double, Step) noexcept
{
    return 0;
}
#endif
