#pragma once

#include "dsp/toolkit/DSPClient.h"
#include "dsp/toolkit/StkFrames.h"

namespace stk
{

// Base of the signal sources: a one-sample output frame.
class Generator : public DSPClient
{
public:
    explicit Generator (DSPContext* context) : DSPClient (context), lastFrame_ (1, 1) {}
    ~Generator() override = default;

    // Fills one channel of the frames with generated samples.
    virtual StkFrames& tick (StkFrames& frames, unsigned int channel = 0) = 0;

    double lastOut() const noexcept { return lastFrame_[0]; }
    const StkFrames& lastFrame() const noexcept { return lastFrame_; }

protected:
    StkFrames lastFrame_;
};

} // namespace stk
