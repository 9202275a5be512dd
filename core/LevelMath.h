#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Level measures shared by the meters, the clipper reading and the output ducker reading.
namespace LevelMath
{
// 20 log10 v, at least -100; -100 for v of 0 or below.
inline double decibels (double v) noexcept
{
    return v > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (v)) : -100.0;
}

// Mean of the channels' RMS levels over the block, summed in single precision.
inline float meanRms (const juce::AudioBuffer<double>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    if (channels == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
        sum += (float) buffer.getRMSLevel (c, 0, buffer.getNumSamples());
    return sum / (float) channels;
}
} // namespace LevelMath
