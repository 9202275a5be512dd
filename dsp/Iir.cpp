#include "dsp/Iir.h"

#include "dsp/StkError.h"

namespace stk
{

Iir::Iir (DSPContext* context)
    : Filter (context)
{
    b_.push_back (1.0);
    a_.push_back (1.0);
    // One input slot and one output slot match the single coefficient on each side.
    inputs_.resize (1, 1, 0.0);
    outputs_.resize (1, 1, 0.0);
}

void Iir::setNumerator (const std::vector<double>& bCoefficients)
{
    if (bCoefficients.empty())
    {
        context_->handleError ("Iir::setNumerator: coefficient vector must have size > 0!",
                               StkError::FUNCTION_ARGUMENT);
        return;
    }

    if (b_.size() != bCoefficients.size())
    {
        b_ = bCoefficients;
        inputs_.resize (b_.size(), 1, 0.0);
    }
    else
    {
        for (std::size_t i = 0; i < b_.size(); ++i)
            b_[i] = bCoefficients[i];
    }
}

void Iir::setDenominator (const std::vector<double>& aCoefficients)
{
    if (aCoefficients.empty())
    {
        context_->handleError ("Iir::setDenominator: coefficient vector must have size > 0!",
                               StkError::FUNCTION_ARGUMENT);
        return;
    }

    // Rejected before anything changes, since normalisation below divides by it.
    if (aCoefficients[0] == 0.0)
    {
        context_->handleError ("Iir::setDenominator: a[0] coefficient cannot == 0!",
                               StkError::FUNCTION_ARGUMENT);
        return;
    }

    if (a_.size() != aCoefficients.size())
    {
        a_ = aCoefficients;
        outputs_.resize (a_.size(), 1, 0.0);
    }
    else
    {
        for (std::size_t i = 0; i < a_.size(); ++i)
            a_[i] = aCoefficients[i];
    }

    // a[0] itself keeps its given value; tick only reads a[1] onward.
    if (a_[0] != 1.0)
    {
        for (std::size_t i = 0; i < b_.size(); ++i)
            b_[i] /= a_[0];
        for (std::size_t i = 1; i < a_.size(); ++i)
            a_[i] /= a_[0];
    }
}

void Iir::setCoefficients (const std::vector<double>& bCoefficients, const std::vector<double>& aCoefficients)
{
    // Numerator first, so that the denominator's normalisation also divides the new b
    // coefficients.
    setNumerator (bCoefficients);
    setDenominator (aCoefficients);
}

StkFrames& Iir::tick (StkFrames& frames, unsigned int channel) noexcept
{
    // Each sample goes through the per-sample tick, which picks its fixed-order or general path
    // anew every time.
    return tickChannel (frames, channel, [this] (double x) noexcept { return tick (x); });
}

} // namespace stk
