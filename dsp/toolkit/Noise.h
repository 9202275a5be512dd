#pragma once

#include "dsp/toolkit/Generator.h"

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
        lastFrame_[0] = fromRandom (context_->nextRandom());
        return lastFrame_[0];
    }

    // A whole number 0 ... 32767 of the context's generator as a sample in -1 ... 1.
    static double fromRandom (int random) noexcept { return 2.0 * random / 32768.0 - 1.0; }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;
};

} // namespace stk
