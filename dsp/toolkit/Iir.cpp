/*
 * Validates and stores the filter's coefficients, resizes the history buffers when a length
 * changes, divides by a[0] and picks a fixed-order path that tick then follows. copyHistory and
 * restoreHistory move the newest order - 1 samples out and back in for an owner running its own
 * loop. setCoefficients sets the numerator before the denominator, so the new b is the one divided
 * by a[0].
 */
#include "dsp/toolkit/Iir.h"

#include "dsp/toolkit/StkError.h"

#include <algorithm>

namespace stk
{

Iir::Iir (DSPContext* context)
    : Filter (context)
{
    // b = {1}, a = {1} and negated a = {-1} make the first output equal the input.
    b_.push_back (1.0);
    a_.push_back (1.0);
    negatedA_.push_back (-1.0);
    resizeHistories (1, 1, false, false);
}

void Iir::resizeHistories (std::size_t numerator, std::size_t denominator, bool keepInputs, bool keepOutputs)
{
    // Each buffer gets order + slide places, so the head can move down slide times before the copy
    // back. With order 3, a copy writes indices 65 and 66, inside the 67 places.
    const std::size_t order = std::max (numerator, denominator);
    std::vector<double> inputs (order + slide, 0.0), outputs (order + slide, 0.0);

    // The kept history keeps its newest samples; the head starts at the bottom of the top part.
    if (! pastInputs_.empty())
    {
        // Shrinking keeps only the newest samples. Going from order 3 to 2 keeps x[n-1] and x[n-2]
        // at 64 and 65.
        const std::size_t kept = std::min (order_, order);
        for (std::size_t i = 0; i < kept; ++i)
        {
            if (keepInputs)
                inputs[slide + i] = pastInputs_[head_ + i];
            if (keepOutputs)
                outputs[slide + i] = pastOutputs_[head_ + i];
        }
    }

    pastInputs_.swap (inputs);
    pastOutputs_.swap (outputs);
    order_ = order;
    // The next advance moves the head to 63, so the kept x[n-1] at 64 sits at head + 1.
    head_ = slide;
}

void Iir::updateFixedOrder() noexcept
{
    const std::size_t n = b_.size();
    // Any other length, or unequal lengths, gives 0, which selects tickAnyOrder.
    fixedOrder_ = (n == a_.size() && (n == 2 || n == 3 || n == 6 || n == 8)) ? static_cast<int> (n) : 0;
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
        // A new numerator length drops the past inputs but keeps the past outputs, cut or padded
        // to the new order.
        resizeHistories (b_.size(), a_.size(), false, true);
    }
    else
    {
        for (std::size_t i = 0; i < b_.size(); ++i)
            b_[i] = bCoefficients[i];
    }

    updateFixedOrder();
}

void Iir::setDenominator (const std::vector<double>& aCoefficients)
{
    if (aCoefficients.empty())
    {
        context_->handleError ("Iir::setDenominator: coefficient vector must have size > 0!",
                               StkError::FUNCTION_ARGUMENT);
        return;
    }

    // The rejection is needed because every other coefficient is divided by a[0].
    if (aCoefficients[0] == 0.0)
    {
        context_->handleError ("Iir::setDenominator: a[0] coefficient cannot == 0!",
                               StkError::FUNCTION_ARGUMENT);
        return;
    }

    if (a_.size() != aCoefficients.size())
    {
        a_ = aCoefficients;
        resizeHistories (b_.size(), a_.size(), true, false);
    }
    else
    {
        for (std::size_t i = 0; i < a_.size(); ++i)
            a_[i] = aCoefficients[i];
    }

    // For b = {4} and a = {2, 1}, b becomes {2} and a becomes {2, 0.5}. a[0] itself stays 2, since
    // tick never reads it.
    if (a_[0] != 1.0)
    {
        for (std::size_t i = 0; i < b_.size(); ++i)
            b_[i] /= a_[0];
        for (std::size_t i = 1; i < a_.size(); ++i)
            a_[i] /= a_[0];
    }

    negatedA_.resize (a_.size());
    for (std::size_t i = 0; i < a_.size(); ++i)
        negatedA_[i] = -a_[i];

    updateFixedOrder();
}

void Iir::setCoefficients (const std::vector<double>& bCoefficients, const std::vector<double>& aCoefficients)
{
    // Order matters: the denominator divides the b that is already stored.
    setNumerator (bCoefficients);
    setDenominator (aCoefficients);
}

void Iir::clear()
{
    // The base clear does not touch the sliding buffers, so they are zeroed here.
    Filter::clear();
    std::fill (pastInputs_.begin(), pastInputs_.end(), 0.0);
    std::fill (pastOutputs_.begin(), pastOutputs_.end(), 0.0);
}

void Iir::copyHistory (double* inputs, double* outputs) const noexcept
{
    // Order 1 has no history, so nothing is copied.
    for (std::size_t i = 0; i + 1 < order_; ++i)
    {
        inputs[i] = pastInputs_[head_ + i];
        outputs[i] = pastOutputs_[head_ + i];
    }
}

void Iir::restoreHistory (const double* inputs, const double* outputs) noexcept
{
    for (std::size_t i = 0; i + 1 < order_; ++i)
    {
        pastInputs_[head_ + i] = inputs[i];
        pastOutputs_[head_ + i] = outputs[i];
    }

    // With order 1 nothing was restored, so the last output is kept.
    if (order_ > 1)
        lastFrame_[0] = outputs[0];
}

StkFrames& Iir::tick (StkFrames& frames, unsigned int channel) noexcept
{
    return tickChannel (frames, channel, [this] (double x) noexcept { return tick (x); });
}

} // namespace stk
