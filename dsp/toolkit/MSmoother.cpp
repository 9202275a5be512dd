#include "dsp/toolkit/MSmoother.h"

#include <algorithm>
#include <cmath>

namespace
{
// 44100 * 256: at the default spec the coefficient equals the limited time.
constexpr double referenceRateTimesBlock = 11289600.0;

// Stepped once per block, a long block would push the fraction past 1, where the value
// overshoots and diverges; a full step to the target is the fastest sensible approach.
double fractionFor (double limitedTime, double rate, double blockSize) noexcept
{
    return std::min (limitedTime * rate * blockSize / referenceRateTimesBlock, 1.0);
}

// The fraction that leaves the same remaining distance after `steps` reference steps as
// `fraction` does after one: 1 - (1 - fraction)^steps. One step gives the fraction itself, bit
// for bit, since 1 - (1 - f) need not round back to f.
double fractionOver (double fraction, double steps) noexcept
{
    if (steps == 1.0 || fraction >= 1.0)
        return fraction;
    return -std::expm1 (steps * std::log1p (-fraction));
}
} // namespace

MSmoother::MSmoother()
{
    setTime (time);
}

void MSmoother::setTime (double newTime) noexcept
{
    if (newTime > 0.0)
        time = newTime;

    updateCoefficients();
}

void MSmoother::setSpec (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    setTime (time);
}

void MSmoother::setSpec (const juce::dsp::ProcessSpec& newSpec, Pace newPace) noexcept
{
    pace = newPace;
    setSpec (newSpec);
}

void MSmoother::updateCoefficients() noexcept
{
    const double limited = static_cast<double> (static_cast<float> (std::clamp (time, threshold, maxTime)));
    const double rate = spec.sampleRate > 0.0 ? spec.sampleRate : referenceRate;
    const double blockSize = static_cast<double> (std::max<juce::uint32> (spec.maximumBlockSize, 1));

    cachedBlockLength = -1;

    switch (pace)
    {
        case Pace::bySpec:
            coefficient = fractionFor (limited, rate, blockSize);
            referenceCoefficient = coefficient;
            break;

        case Pace::perSample:
            referenceCoefficient = fractionFor (limited, referenceRate, referenceBlockSize);
            coefficient = fractionOver (referenceCoefficient, referenceRate / rate);
            break;

        case Pace::perBlock:
            referenceCoefficient = fractionFor (limited, referenceRate, referenceBlockSize);
            coefficient = blockCoefficient (static_cast<int> (blockSize));
            break;
    }
}

double MSmoother::blockCoefficient (int numSamples) noexcept
{
    if (numSamples != cachedBlockLength)
    {
        const double rate = spec.sampleRate > 0.0 ? spec.sampleRate : referenceRate;
        // How many reference blocks of 512 samples at 48 kHz last as long as this block.
        const double steps = static_cast<double> (std::max (numSamples, 1)) * referenceRate
                             / (static_cast<double> (referenceBlockSize) * rate);
        cachedBlockCoefficient = fractionOver (referenceCoefficient, steps);
        cachedBlockLength = numSamples;
    }
    return cachedBlockCoefficient;
}
