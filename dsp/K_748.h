#pragma once

#include "dsp/RelaxedAtomic.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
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
        // A branch on the selected routine, not a call through a pointer, so the shaper inlines
        // into the owners' sample loops.
        if (shaping.load())
            shape (sample, amount);
    }

    // Audio thread: every sample of the block in place. The setting is read once for the block.
    void processBlock (juce::dsp::AudioBlock<double>& block) noexcept
    {
        if (! shaping.load())
            return;

        const float a = amount;
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            double* samples = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                shape (samples[i], a);
        }
    }

    // Output scale of the shaper, 10^(-0.2) in single precision (-4 dB).
    static const float outputScale;

private:
    static void shape (double& sample, float a) noexcept
    {
        const double x = sample;

        float b = static_cast<float> (static_cast<double> (a) * x);
        b = std::clamp (b, -1.0f, 1.0f);

        // Three passes of 1.5 b - 0.5 b^3: slope 3.375 at zero, fixed points at -1, 0 and 1.
        for (int pass = 0; pass < 3; ++pass)
        {
            const float squared = b * b;
            b = static_cast<float> ((1.0 - squared / 3.0) * (1.5 * b));
        }

        const float y = b * outputScale;
        sample = static_cast<double> (y) + static_cast<double> (1.0f - a) * x;
    }

    RelaxedAtomic<float> amount { 0.5f };
    RelaxedAtomic<bool> shaping { false }; // the shaping routine is selected, else pass-through
};

// The context is accepted for symmetry with the other DSP objects; the stage does not need it.
std::unique_ptr<K_748> makeK748 (DSPContext* context);
