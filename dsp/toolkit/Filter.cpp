/*
 * Builds the filter base with a one-sample last frame, and zeroes the past inputs, past outputs
 * and last output on clear.
 */
#include "dsp/toolkit/Filter.h"

#include <algorithm>

namespace stk
{

Filter::Filter (DSPContext* context)
    : DSPClient (context), lastFrame_ (1, 1)
{
}

void Filter::clear()
{
    std::fill (inputs_.data(), inputs_.data() + inputs_.size(), 0.0);
    std::fill (outputs_.data(), outputs_.data() + outputs_.size(), 0.0);
    std::fill (lastFrame_.data(), lastFrame_.data() + lastFrame_.size(), 0.0);
}

} // namespace stk
