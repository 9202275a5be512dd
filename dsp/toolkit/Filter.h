#pragma once

#include "dsp/toolkit/DSPClient.h"
#include "dsp/toolkit/StkFrames.h"

#include <vector>

namespace stk
{

// Base of the filters: coefficient vectors, past inputs and outputs, and the last output.
class Filter : public DSPClient
{
public:
    explicit Filter (DSPContext* context);
    ~Filter() override = default;

    // Silences the past inputs, the past outputs and the last output.
    virtual void clear();

    // Filters one channel of the frames in place.
    virtual StkFrames& tick (StkFrames& frames, unsigned int channel = 0) = 0;

    double lastOut() const noexcept { return lastFrame_[0]; }
    const StkFrames& lastFrame() const noexcept { return lastFrame_; }

protected:
    unsigned int channelsIn_ = 1;
    StkFrames lastFrame_;
    double gain_ = 1.0;
    std::vector<double> b_;
    std::vector<double> a_;
    StkFrames outputs_;
    StkFrames inputs_;
};

} // namespace stk
