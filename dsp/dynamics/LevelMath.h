#pragma once

#include "dsp/lanes/DoublePair.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Level measures shared by the meters, the clipper reading and the output ducker reading.
namespace LevelMath
{
// 20 log10 v, at least -100; -100 for v of 0 or below.
inline double decibels (double v) noexcept
{
    return v > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (v)) : -100.0;
}

// The RMS levels of `count` (one or two) channels from `first` on, as juce's getRMSLevel gives
// them (0 for a cleared buffer); two channels are summed side by side.
inline void rmsLevels (const juce::AudioBuffer<double>& buffer, int first, int count, double* levels) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.hasBeenCleared())
    {
        std::fill (levels, levels + count, 0.0);
        return;
    }

    const double* a = buffer.getReadPointer (first);
    if (count == 2)
    {
        const double* b = buffer.getReadPointer (first + 1);
        DoublePair sum = DoublePair::zero();
        for (int i = 0; i < n; ++i)
        {
            const auto x = DoublePair::of (a[i], b[i]);
            sum = sum + x * x;
        }
        levels[0] = std::sqrt (sum.first() / n);
        levels[1] = std::sqrt (sum.second() / n);
        return;
    }

    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum = sum + a[i] * a[i];
    levels[0] = std::sqrt (sum / n);
}

// Mean of the channels' RMS levels over the block, summed in single precision.
inline float meanRms (const juce::AudioBuffer<double>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    if (channels == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int c = 0; c < channels; c += 2)
    {
        double levels[2];
        const int count = std::min (2, channels - c);
        rmsLevels (buffer, c, count, levels);
        for (int k = 0; k < count; ++k)
            sum += (float) levels[k];
    }
    return sum / (float) channels;
}
// The RMS and peak levels of a block's first two channels, each measured once, as juce's
// getRMSLevel and getMagnitude give them.
struct ChannelLevels
{
    int channels = 0;
    double rms[2] {};
    double peak[2] {};
};

inline ChannelLevels measureChannels (const juce::AudioBuffer<double>& block) noexcept
{
    ChannelLevels levels;
    levels.channels = juce::jmin (2, block.getNumChannels());
    if (levels.channels > 0)
        rmsLevels (block, 0, levels.channels, levels.rms);
    for (int c = 0; c < levels.channels; ++c)
        levels.peak[c] = block.hasBeenCleared() ? 0.0 : block.getMagnitude (c, 0, block.getNumSamples());
    return levels;
}
} // namespace LevelMath
