#pragma once

#include "dsp/toolkit/Filter.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace stk
{

// Histories that slide down a buffer (newest at head, older ones above it): moves the head one
// place down; at the bottom the newest order - 1 samples of each are first copied back to the top,
// above the `slide` places the head moves through.
template <typename V>
forcedinline void advanceSlidingHead (V* x, V* y, std::size_t& head, std::size_t order, std::size_t slide) noexcept
{
    if (head == 0)
    {
        for (std::size_t i = order - 1; i-- > 0;)
        {
            x[slide + 1 + i] = x[i];
            y[slide + 1 + i] = y[i];
        }
        head = slide + 1;
    }
    --head;
}

// One output of a direct-form I filter whose newest input and output go to x[0] and y[0] (older
// ones above them), with the negated denominator a. The sums run from the oldest term to the
// newest; the same code serves one channel (double) and channels side by side (DoublePair).
template <typename V>
forcedinline V directFormStep (V* __restrict x, V* __restrict y, const V* __restrict b, const V* __restrict a,
                               V gain, V input, std::size_t nb, std::size_t na) noexcept
{
    x[0] = gain * input;
    V out {};

    for (std::size_t i = nb - 1; i > 0; --i)
        out += b[i] * x[i];
    out += b[0] * x[0];

    for (std::size_t i = na - 1; i > 0; --i)
        out += a[i] * y[i];

    y[0] = out;
    return out;
}

// Direct-form I IIR filter:
//   y[n] = sum_i b[i] x[n-i] - sum_{i>=1} a[i] y[n-i],
// with b and a divided by a[0] when the denominator is set. Starts as a pass-through.
//
// The past inputs and outputs slide down a buffer instead of being shifted every sample: the
// newest sits at the head, older ones above it, and only when the head reaches the bottom are
// the newest ones copied back to the top. The sums run from the oldest term to the newest, the
// order of the textbook loop, so every output is the same to the last bit.
class Iir : public Filter
{
public:
    explicit Iir (DSPContext* context);
    ~Iir() override = default;

    // A new length resizes and zeroes the matching state; the same length keeps it.
    void setNumerator (const std::vector<double>& bCoefficients);
    void setDenominator (const std::vector<double>& aCoefficients);
    void setCoefficients (const std::vector<double>& bCoefficients, const std::vector<double>& aCoefficients);

    void clear() override;

    double tick (double input) noexcept
    {
        // The orders the system uses get a version with fixed loop counts, which the compiler
        // unrolls.
        switch (fixedOrder_)
        {
            case 2: return tickOrder<2> (input);
            case 3: return tickOrder<3> (input);
            case 6: return tickOrder<6> (input);
            case 8: return tickOrder<8> (input);
            default: return tickAnyOrder (input);
        }
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;

    // tick for an owner that knows its filter has n numerator and n denominator coefficients;
    // small enough to be inlined where it is called.
    template <std::size_t n>
    double tickOrder (double input) noexcept
    {
        static_assert (n > 1);
        jassert (fixedOrder_ == static_cast<int> (n));
        return tickWith (input, n, n);
    }

    // For an owner that runs this filter in its own loop (for instance beside another channel's
    // filter): the number of coefficients of each set (both sets must have it), the coefficients
    // (the denominator negated, a[0] left out of use) and the newest order - 1 inputs and outputs,
    // newest first. Restoring the history also makes the newest output the last output.
    std::size_t getOrder() const noexcept { return order_; }
    const double* getNumerator() const noexcept { return b_.data(); }
    const double* getNegatedDenominator() const noexcept { return negatedA_.data(); }
    double getGain() const noexcept { return gain_; }
    void copyHistory (double* inputs, double* outputs) const noexcept;
    void restoreHistory (const double* inputs, const double* outputs) noexcept;

private:
    // How far the head moves before the histories are copied back to the top.
    static constexpr std::size_t slide = 64;

    void resizeHistories (std::size_t numerator, std::size_t denominator, bool keepInputs, bool keepOutputs);
    void updateFixedOrder() noexcept;

    void advanceHead() noexcept
    {
        advanceSlidingHead (pastInputs_.data(), pastOutputs_.data(), head_, order_, slide);
    }

    double tickAnyOrder (double input) noexcept { return tickWith (input, b_.size(), a_.size()); }

    // One sample with nb numerator and na denominator coefficients. Always inlined, so that the
    // fixed orders' constant counts unroll the loops.
    forcedinline double tickWith (double input, std::size_t nb, std::size_t na) noexcept
    {
        advanceHead();
        const double out = directFormStep (pastInputs_.data() + head_, pastOutputs_.data() + head_, b_.data(),
                                           negatedA_.data(), gain_, input, nb, na);
        lastFrame_[0] = out;
        return out;
    }

    std::vector<double> negatedA_;    // -a, so that each feedback term is one product
    std::vector<double> pastInputs_;  // x[n-i] at head_ + i
    std::vector<double> pastOutputs_; // y[n-i] at head_ + i
    std::size_t order_ = 1;           // the longer of the two coefficient sets
    std::size_t head_ = 0;
    int fixedOrder_ = 0;
};

} // namespace stk
