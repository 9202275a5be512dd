#include "dsp/lanes/CpuFeatures.h"

namespace cpufeatures
{
namespace
{
bool detectAvx() noexcept
{
#if K746_WIDE_KERNELS
    // The check covers the operating system's saving of the 256-bit registers too.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}

const bool avx = detectAvx();
} // namespace

bool hasAvx() noexcept
{
    return avx;
}
} // namespace cpufeatures
