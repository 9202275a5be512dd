#include "dsp/CpuFeatures.h"

namespace cpufeatures
{
bool hasAvx() noexcept
{
#if K746_WIDE_KERNELS
    // The check covers the operating system's saving of the 256-bit registers too.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}
} // namespace cpufeatures
