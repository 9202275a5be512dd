// The modulated lines' reads four lines at a time. Everything included before the AVX region is
// compiled as for the rest of the program; inside it only code of this file's own instantiations
// for DoubleQuad is made, so no AVX copy of shared inline code can stand in for the ordinary one.
#include "dsp/lanes/CpuFeatures.h"
#include "dsp/lanes/DoublePair.h"
#include "dsp/toolkit/MSmoother.h"

#include <juce_core/juce_core.h>

#include <cstdint>

#if K746_WIDE_KERNELS
 #include <immintrin.h>

 #pragma GCC push_options
 #pragma GCC target("avx")

 #include "dsp/lanes/DoubleQuad.h"
 #include "dsp/lanes/LaneSmoother.h"
 #include "dsp/lanes/ModulatedReads.h"

namespace modulatedreads
{
void runWide (Lane* lanes, const double* table, double tableSize, double depth, int count, double* const* outs) noexcept
{
    run<DoubleQuad> (lanes, table, tableSize, depth, count, outs);
}
} // namespace modulatedreads

 #pragma GCC pop_options
#else
 #include "dsp/lanes/ModulatedReads.h"

// Never called without AVX; two and two otherwise.
void modulatedreads::runWide (Lane* lanes, const double* table, double tableSize, double depth, int count,
                              double* const* outs) noexcept
{
    run<DoublePair> (lanes, table, tableSize, depth, count, outs);
    run<DoublePair> (lanes + 2, table, tableSize, depth, count, outs + 2);
}
#endif
