#include "dsp/stages/GainRamp.h"

#include <algorithm>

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
}

void GainRamp::apply (juce::AudioBuffer<double>& buffer) noexcept
{
    const double targetValue = target.load (std::memory_order_relaxed);
    const double previousValue = previous.load (std::memory_order_relaxed);

    const double start = static_cast<double> (static_cast<float> (previousValue));
    const double end = static_cast<double> (static_cast<float> (targetValue));
    const int numSamples = buffer.getNumSamples();

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGainRamp (ch, 0, numSamples, start, end);

    previous.exchange (targetValue, std::memory_order_relaxed);
}
