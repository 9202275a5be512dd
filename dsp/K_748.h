#pragma once

#include "dsp/RelaxedAtomic.h"

#include <memory>

class DSPContext;

// Saturation stage: a memoryless cubic soft clipper blended with the unshaped signal by one
// amount. At an amount of 0.0001 or less it leaves every sample untouched.
class K_748
{
public:
    K_748() noexcept;
    virtual ~K_748();

    // Any thread. Amounts above 0.0001 (at most 1) select the shaping routine, anything else
    // (including NaN) selects pass-through with an amount of 0.
    void setAmount (float v) noexcept;
    float getAmount() const noexcept { return amount; }
    bool isShaping() const noexcept;

    // Audio thread: one sample in place; the result does not depend on the channel.
    void processSample (double& sample, int channel) noexcept
    {
        (void) channel;
        active.load() (sample, amount);
    }

    // Output scale of the shaper, 10^(-0.2) in single precision (-4 dB).
    static const float outputScale;

private:
    using Routine = void (*) (double& sample, float amount) noexcept;

    static void passThrough (double& sample, float amount) noexcept;
    static void shape (double& sample, float amount) noexcept;

    RelaxedAtomic<float> amount { 0.5f };
    RelaxedAtomic<Routine> active { &passThrough };
};

// The context is accepted for symmetry with the other DSP objects; the stage does not need it.
std::unique_ptr<K_748> makeK748 (DSPContext* context);
