#pragma once

#include "dsp/Generator.h"

namespace stk
{

// White noise in -1 ... 1 - 2/32768 from the context's generator. Each construction reseeds
// that generator from the clock (unless the context has a fixed seed).
class Noise : public Generator
{
public:
    explicit Noise (DSPContext* context);
    ~Noise() override = default;

    double tick() noexcept
    {
        lastFrame_[0] = 2.0 * context_->nextRandom() / 32768.0 - 1.0;
        return lastFrame_[0];
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;
};

} // namespace stk
