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
        double* inputs = inputs_.data();
        double* outputs = outputs_.data();

        // outputs[0] accumulates the new output, so that by the time the feedback history is
        // shifted (outputs[1] := outputs[0]) it already holds y[n].
        outputs[0] = 0.0;
        inputs[0] = gain_ * input;

        for (std::size_t i = b_.size() - 1; i > 0; --i)
        {
            outputs[0] += b_[i] * inputs[i];
            inputs[i] = inputs[i - 1];
        }

        outputs[0] += b_[0] * inputs[0];

        for (std::size_t i = a_.size() - 1; i > 0; --i)
        {
            outputs[0] += -a_[i] * outputs[i];
            outputs[i] = outputs[i - 1];
        }

        lastFrame_[0] = outputs[0];
        return outputs[0];
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;
};

} // namespace stk
