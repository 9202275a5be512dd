/*
 * Reseeds the context's generator when built, and fills a channel one sample at a time, ignoring
 * the samples already there.
 */
#include "dsp/toolkit/Noise.h"

namespace stk
{

Noise::Noise (DSPContext* context)
    : Generator (context)
{
    context_->reseedRandomFromClock();
}

StkFrames& Noise::tick (StkFrames& frames, unsigned int channel) noexcept
{
    return tickChannel (frames, channel, [this] (double) noexcept { return tick(); });
}

} // namespace stk
