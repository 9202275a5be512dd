#pragma once

#include <cstddef>

// The sums of a symmetric FIR filter over consecutive windows of a history of channel pairs (two
// doubles per place, one channel per lane). Window k holds the `length` pairs that start at pair k;
// its sum adds (first + last) x tap, then (second + second to last) x tap and so on for `terms`
// taps, one term after another from zero, in each lane alone.
//
// `taps` holds each tap four times in a row. `sums` receives two doubles per window.
namespace symmetricsums
{
using Kernel = void (*) (const double* history, const double* taps, std::size_t length, std::size_t terms,
                         std::size_t count, double* sums) noexcept;

// One window at a time, a pair per SSE2 operation.
void narrow (const double* history, const double* taps, std::size_t length, std::size_t terms, std::size_t count,
             double* sums) noexcept;

// Two windows at a time in 256-bit AVX registers (the same operations in the same order, so the
// sums are the narrow kernel's to the bit): only where the processor has AVX.
void wide (const double* history, const double* taps, std::size_t length, std::size_t terms, std::size_t count,
           double* sums) noexcept;

// The wide kernel where the processor has AVX, otherwise the narrow one.
Kernel widest() noexcept;
} // namespace symmetricsums
