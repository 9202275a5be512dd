#include "dsp/toolkit/MSmoother.h"

#include <algorithm>

namespace
{
// 44100 * 256: at the default spec the coefficient equals the limited time.
constexpr double referenceRateTimesBlock = 11289600.0;
} // namespace

MSmoother::MSmoother()
{
    setTime (time);
}

void MSmoother::setTime (double newTime) noexcept
{
    if (newTime > 0.0)
        time = newTime;

    const double limited = static_cast<double> (static_cast<float> (std::clamp (time, threshold, maxTime)));
    const double blockSize = static_cast<double> (std::max<juce::uint32> (spec.maximumBlockSize, 1));

    // Stepped once per block, a long block would push the fraction past 1, where the value
    // overshoots and diverges; a full step to the target is the fastest sensible approach.
    coefficient = std::min (limited * spec.sampleRate * blockSize / referenceRateTimesBlock, 1.0);
}

void MSmoother::setSpec (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    setTime (time);
}
