/*
 * Applies a linearly ramped gain to each block. Setters on any thread store a target, an immediate
 * gain or a pending jump in atomics. apply, on the audio thread, turns a changed target into a
 * ramp from the gain reached so far and steps that ramp across blocks. Through previous, apply
 * publishes the gain the next block starts from.
 */
#include "dsp/stages/GainRamp.h"

#include <algorithm>
#include <cmath>

namespace
{
double single (double x) noexcept
{
    // Rounds to single precision, so ramp ends match the float gains that applyGainRamp takes.
    return static_cast<double> (static_cast<float> (x));
}

// A held gain as juce::AudioBuffer::applyGain applies it: unity leaves the samples alone, zero
// clears them.
void applyHeldGain (double* samples, int numSamples, double gain) noexcept
{
    if (numSamples <= 0 || gain == 1.0)
        return;
    if (gain == 0.0)
        juce::FloatVectorOperations::clear (samples, numSamples);
    else
        juce::FloatVectorOperations::multiply (samples, gain, numSamples);
}
} // namespace

void GainRamp::setSampleRate (double sampleRate) noexcept
{
    // 44.1 kHz gives round(470.4) = 470 samples and 96 kHz gives 1024. Results below 1, including
    // those from a zero or NaN rate, become 1, and the cap keeps the int cast in range.
    const double samples = std::round (sampleRate * referenceLength / referenceRate);
    rampLength.store (samples >= 1.0 ? static_cast<int> (std::min (samples, 1.0e9)) : 1, std::memory_order_relaxed);
}

void GainRamp::setTarget (float gain) noexcept
{
    target.exchange (static_cast<double> (gain), std::memory_order_relaxed);
}

void GainRamp::setImmediate (float gain) noexcept
{
    // Negative values and NaN give 0.
    const double clamped = gain > 0.0f ? std::min (static_cast<double> (gain), 100.0) : 0.0;
    previous.exchange (clamped, std::memory_order_relaxed);
    target.exchange (clamped, std::memory_order_relaxed);
    // The release pairs with apply's acquire, so the block that sees the flag also sees previous.
    jumpPending.store (true, std::memory_order_release);
}

void GainRamp::settle() noexcept
{
    previous.store (target.load (std::memory_order_relaxed), std::memory_order_relaxed);
    jumpPending.store (true, std::memory_order_release);
}

void GainRamp::startRamp (double end, int length) noexcept
{
    rampEnd = end;

    // An unchanged gain or a zero length jumps straight to the end.
    if (gain == end || length <= 0)
    {
        gain = end;
        remaining = 0;
        return;
    }

    // As applyGainRamp divides: by the length in single precision.
    increment = (end - gain) / static_cast<float> (length);
    remaining = length;
}

void GainRamp::apply (juce::AudioBuffer<double>& buffer) noexcept
{
    if (jumpPending.exchange (false, std::memory_order_acquire))
    {
        // A jump drops any running ramp. If single(target) equals this value, as after settle, no
        // ramp follows.
        gain = rampEnd = single (previous.load (std::memory_order_relaxed));
        remaining = 0;
    }

    const double targetValue = target.load (std::memory_order_relaxed);
    const int numSamples = buffer.getNumSamples();

    const double end = single (targetValue);
    if (end != rampEnd)
    {
        const int length = rampLength.load (std::memory_order_relaxed);
        // A new target arriving mid-ramp starts from gain, the value reached so far. Before
        // setSampleRate, the ramp spans this block.
        startRamp (end, length > 0 ? length : numSamples);
    }

    // The first `ramped` samples follow the ramp, the rest hold its end.
    const int ramped = std::min (remaining, numSamples);
    double reached = gain;

    // With nothing to scale, the ramp still advances by the same steps, so its timing holds.
    if (buffer.hasBeenCleared() || buffer.getNumChannels() == 0)
    {
        for (int i = 0; i < ramped; ++i)
            reached += increment;
    }
    else
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            double* samples = buffer.getWritePointer (ch);
            double g = gain;
            for (int i = 0; i < ramped; ++i)
            {
                samples[i] *= g;
                g += increment;
            }
            // Every channel starts from the same gain, so the last channel's end holds for all.
            reached = g;
            applyHeldGain (samples + ramped, numSamples - ramped, rampEnd);
        }
    }

    remaining -= ramped;
    // A finished ramp lands exactly on its end rather than on the accumulated sum. With 470
    // samples and blocks of 128, the ramp ends 86 samples into the fourth block, and the last 42
    // samples hold the end.
    gain = remaining > 0 ? reached : rampEnd;
    previous.store (remaining > 0 ? gain : targetValue, std::memory_order_relaxed);
}
