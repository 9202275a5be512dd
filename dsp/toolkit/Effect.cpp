/*
 * Builds the stereo effect base with a one-by-two last frame, and clamps the effect mix to 0 ...
 * 1, warning through the context each time it corrects a value.
 */
#include "dsp/toolkit/Effect.h"

#include "dsp/toolkit/StkError.h"

namespace stk
{

Effect::Effect (DSPContext* context)
    : DSPClient (context), lastFrame_ (1, 2)
{
}

void Effect::setEffectMix (double mix)
{
    // An out-of-range mix is replaced, not rejected: -0.2 stores 0.0 and 1.5 stores 1.0, each
    // after a warning.
    if (mix < 0.0)
    {
        context_->handleError ("Effect::setEffectMix: mix parameter is less than zero ... setting to zero!",
                               StkError::WARNING);
        effectMix_.store (0.0, std::memory_order_relaxed);
    }
    else if (mix > 1.0)
    {
        context_->handleError ("Effect::setEffectMix: mix parameter is greater than 1.0 ... setting to one!",
                               StkError::WARNING);
        effectMix_.store (1.0, std::memory_order_relaxed);
    }
    else
    {
        effectMix_.store (mix, std::memory_order_relaxed);
    }
}

} // namespace stk
