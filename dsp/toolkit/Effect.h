#pragma once

#include "dsp/toolkit/DSPClient.h"
#include "dsp/toolkit/StkFrames.h"

#include <atomic>

namespace stk
{

// Base of the stereo effects: a two-sample output frame (left, right) and an effect mix.
class Effect : public DSPClient
{
public:
    explicit Effect (DSPContext* context);
    ~Effect() override = default;

    virtual void clear() = 0;

    // Limits the mix to 0 ... 1, reporting a warning when it had to correct it.
    void setEffectMix (double mix);
    double getEffectMix() const noexcept { return effectMix_.load (std::memory_order_relaxed); }

    double lastOut (unsigned int channel = 0) const noexcept { return lastFrame_[channel]; }
    const StkFrames& lastFrame() const noexcept { return lastFrame_; }

protected:
    StkFrames lastFrame_;
    std::atomic<double> effectMix_ { 0.0 };
};

} // namespace stk
