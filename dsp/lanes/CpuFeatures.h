#pragma once

// The kernels compiled for AVX (the *Wide.cpp files) exist where GCC builds for x86-64; elsewhere
// those files define plain stand-ins that are never called.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #define K746_WIDE_KERNELS 1
#else
 #define K746_WIDE_KERNELS 0
#endif

namespace cpufeatures
{
// True where the wide kernels exist and this processor (and its operating system) runs AVX.
// Found out once, when the program loads.
bool hasAvx() noexcept;
} // namespace cpufeatures
