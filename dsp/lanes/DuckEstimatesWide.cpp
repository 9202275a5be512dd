// The ducker's quick conversions four values at a time. Everything included before the AVX region
// is compiled as for the rest of the program; inside it only code of this file's own types is
// instantiated, so no AVX copy of shared inline code can stand in for the ordinary one.
#include "dsp/lanes/CpuFeatures.h"
#include "dsp/lanes/DoublePair.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#if K746_WIDE_KERNELS
 #include <immintrin.h>

 #pragma GCC push_options
 #pragma GCC target("avx")

 #include "dsp/lanes/DoubleQuad.h"
 #include "dsp/lanes/DuckEstimates.h"

namespace duckestimates
{
namespace
{
template <typename Step>
int runQuads (int n, bool& allQuick, Step&& step) noexcept
{
    DoubleQuad flags = DoubleQuad::both (1.0);
    int i = 0;
    for (; i + 3 < n; i += 4)
        flags = flags * step (i);
    allQuick = flags.product() == 1.0;
    return i;
}
} // namespace

int decibelsAboveWide (const double* meanSquares, double threshold, double* values, double* quick, int n,
                       bool& allQuick) noexcept
{
    return runQuads (n, allQuick, [&] (int i) noexcept { return decibelsAbove<DoubleQuad> (meanSquares, threshold, values, quick, i); });
}

int powerOfTenWide (const double* z, double* estimates, double* quick, int n, bool& allQuick) noexcept
{
    return runQuads (n, allQuick, [&] (int i) noexcept { return powerOfTen<DoubleQuad> (z, estimates, quick, i); });
}

int gainsWide (const double* meanSquares, const Curve& c, double* gainsOut, double* keeps, double* quick, int n,
               bool& allQuick) noexcept
{
    if (c.mode == 0)
        return runQuads (n, allQuick, [&] (int i) noexcept { return gains<DoubleQuad, 0> (meanSquares, c, gainsOut, keeps, quick, i); });
    if (c.mode == 1)
        return runQuads (n, allQuick, [&] (int i) noexcept { return gains<DoubleQuad, 1> (meanSquares, c, gainsOut, keeps, quick, i); });
    return runQuads (n, allQuick, [&] (int i) noexcept { return gains<DoubleQuad, 2> (meanSquares, c, gainsOut, keeps, quick, i); });
}
} // namespace duckestimates

 #pragma GCC pop_options
#else
 #include "dsp/lanes/DuckEstimates.h"

// Never called without AVX; the ordinary paths do all the work.
namespace duckestimates
{
int decibelsAboveWide (const double*, double, double*, double*, int, bool&) noexcept { return 0; }
int powerOfTenWide (const double*, double*, double*, int, bool&) noexcept { return 0; }
int gainsWide (const double*, const Curve&, double*, double*, double*, int, bool&) noexcept { return 0; }
} // namespace duckestimates
#endif
