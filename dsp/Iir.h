#pragma once

#include "dsp/Filter.h"

#include <vector>

namespace stk
{

// Direct-form I IIR filter:
//   y[n] = sum_i b[i] x[n-i] - sum_{i>=1} a[i] y[n-i],
// with b and a divided by a[0] when the denominator is set. Starts as a pass-through.
class Iir : public Filter
{
public:
    explicit Iir (DSPContext* context);
    ~Iir() override = default;

    // A new length resizes and zeroes the matching state; the same length keeps it.
    void setNumerator (const std::vector<double>& bCoefficients);
    void setDenominator (const std::vector<double>& aCoefficients);
    void setCoefficients (const std::vector<double>& bCoefficients, const std::vector<double>& aCoefficients);

    double tick (double input) noexcept
    {
        // The orders the system uses get a version with fixed loop counts, which the compiler
        // unrolls; the sums run in the same order, so the results are the same.
        const std::size_t nb = b_.size();
        if (nb == a_.size())
        {
            switch (nb)
            {
                case 2: return tickOrder<2> (input);
                case 3: return tickOrder<3> (input);
                case 6: return tickOrder<6> (input);
                case 8: return tickOrder<8> (input);
                default: break;
            }
        }
        return tickAnyOrder (input);
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;

private:
    double tickAnyOrder (double input) noexcept
    {
        double* inputs = inputs_.data();
        double* outputs = outputs_.data();
        const std::size_t nb = b_.size();
        const std::size_t na = a_.size();

        double out = 0.0;
        inputs[0] = gain_ * input;

        for (std::size_t i = nb - 1; i > 0; --i)
        {
            out += b_[i] * inputs[i];
            inputs[i] = inputs[i - 1];
        }

        out += b_[0] * inputs[0];

        for (std::size_t i = na - 1; i > 1; --i)
        {
            out += -a_[i] * outputs[i];
            outputs[i] = outputs[i - 1];
        }

        // The newest past output must be y[n] itself for the next sample's feedback, so it is
        // stored only once the sum is complete.
        if (na > 1)
        {
            out += -a_[1] * outputs[1];
            outputs[1] = out;
        }

        outputs[0] = out;
        lastFrame_[0] = out;
        return out;
    }

    // tickAnyOrder with n numerator and n denominator coefficients.
    template <std::size_t n>
    double tickOrder (double input) noexcept
    {
        static_assert (n > 1);
        double* __restrict inputs = inputs_.data();
        double* __restrict outputs = outputs_.data();
        const double* __restrict b = b_.data();
        const double* __restrict a = a_.data();

        double out = 0.0;
        inputs[0] = gain_ * input;

        for (std::size_t i = n - 1; i > 0; --i)
        {
            out += b[i] * inputs[i];
            inputs[i] = inputs[i - 1];
        }

        out += b[0] * inputs[0];

        for (std::size_t i = n - 1; i > 1; --i)
        {
            out += -a[i] * outputs[i];
            outputs[i] = outputs[i - 1];
        }

        out += -a[1] * outputs[1];
        outputs[1] = out;

        outputs[0] = out;
        lastFrame_[0] = out;
        return out;
    }
};

} // namespace stk
