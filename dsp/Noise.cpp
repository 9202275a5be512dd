/*
 * Generates white noise from the context's random generator, reseeding it at construction, and
 * writes one channel of interleaved frames.
 */
#include "dsp/Noise.h"

namespace stk
{

Noise::Noise (DSPContext* context)
    : Generator (context)
{
    context_->reseedRandomFromClock();
}

StkFrames& Noise::tick (StkFrames& frames, unsigned int channel) noexcept
{
    // An out-of-range channel leaves the frames unchanged.
    if (channel >= frames.channels())
        return frames;

    const unsigned int hop = frames.channels();
    double* sample = frames.data() + channel;

    for (std::size_t f = 0; f < frames.frames(); ++f, sample += hop)
        *sample = tick();

    return frames;
}

} // namespace stk
