#pragma once

#include "dsp/lanes/DoublePair.h"
#include "dsp/toolkit/RelaxedAtomic.h"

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

        // Samples are independent of each other: two at a time, one per lane.
        const float a = amount;
        const size_t n = block.getNumSamples();
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            double* samples = block.getChannelPointer (ch);
            size_t i = 0;
            for (; i + 1 < n; i += 2)
                shaped (DoublePair::loadUnaligned (samples + i), a).storeUnaligned (samples + i);
            for (; i < n; ++i)
                shape (samples[i], a);
        }
    }

    // Output scale of the shaper, 10^(-0.2) in single precision (-4 dB).
    static const float outputScale;

private:
    static void shape (double& sample, float a) noexcept { sample = shaped (sample, a); }

    // Single-precision steps are computed in double and rounded to single after each operation,
    // which gives the single-precision results exactly; V is double or DoublePair.
    template <typename V>
    static V shaped (V x, float a) noexcept
    {
        V b = roundedToSingle (same<V> (static_cast<double> (a)) * x);
        // Limited to -1 ... 1 as std::clamp limits: NaN stays NaN.
        b = lesserOf (same<V> (1.0), greaterOf (same<V> (-1.0), b));

        // Three passes of 1.5 b - 0.5 b^3: slope 3.375 at zero, fixed points at -1, 0 and 1.
        for (int pass = 0; pass < 3; ++pass)
        {
            const V squared = roundedToSingle (b * b);
            b = roundedToSingle ((same<V> (1.0) - squared / same<V> (3.0)) * (same<V> (1.5) * b));
        }

        const V y = roundedToSingle (b * same<V> (static_cast<double> (outputScale)));
        return y + same<V> (static_cast<double> (1.0f - a)) * x;
    }

    RelaxedAtomic<float> amount { 0.5f };
    RelaxedAtomic<bool> shaping { false }; // the shaping routine is selected, else pass-through
};

// The context is accepted for symmetry with the other DSP objects; the stage does not need it.
std::unique_ptr<K_748> makeK748 (DSPContext* context);
