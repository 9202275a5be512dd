#include "dsp/stages/LatencyDelayLine.h"

#include "dsp/toolkit/RingCopy.h"

#include <algorithm>
#include <cmath>

LatencyDelayLine::LatencyDelayLine (int capacity)
    : size (std::max (4, capacity + 1)),
      ringSize (2 * (size - 1))
{
}

void LatencyDelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Channels beyond the two delayed ones pass through, so nothing is held for them.
    ring.setSize (std::min (static_cast<int> (spec.numChannels), numDelayedChannels), ringSize);
    ring.clear();

    for (int c = 0; c < numDelayedChannels; ++c)
        writePosition[c] = 0;
}

void LatencyDelayLine::setLatencyDelay (double samples, int channel) noexcept
{
    const double highest = static_cast<double> (size - 1);
    const double limited = samples > 0.0 ? std::floor (std::min (samples, highest)) : 0.0;

    if (channel == -1)
    {
        delay[0] = limited;
        delay[1] = limited;
    }
    else if (channel == 0 || channel == 1)
    {
        delay[channel] = limited;
    }
}

double LatencyDelayLine::getLatencyDelay (int channel) const noexcept
{
    return (channel == 0 || channel == 1) ? delay[channel].load() : 0.0;
}

void LatencyDelayLine::delayChannels (juce::AudioBuffer<double>& buffer, bool delaying) noexcept
{
    // Only channels that both the buffer and the prepared ring have are touched; before the first
    // prepare the ring has none, so nothing happens.
    const int channels = std::min ({ buffer.getNumChannels(), ring.getNumChannels(), numDelayedChannels });
    const int numSamples = buffer.getNumSamples();

    // No delay reaches back further than size - 1 samples, so older input is never stored.
    const int kept = std::min (numSamples, size - 1);

    for (int c = 0; c < channels; ++c)
    {
        // Every stored delay is at most size - 1 (setLatencyDelay limits it).
        const int d = delaying ? static_cast<int> (delay[c].load()) : 0;
        double* samples = buffer.getWritePointer (c);
        double* store = ring.getWritePointer (c);
        const int write = writePosition[c];

        // The block's newest samples go after the held ones. With kept + d <= ringSize they
        // cannot land on the d held samples read below.
        copyIntoRing (samples + numSamples - kept, kept, store, ringSize, write);

        if (d > 0)
        {
            // The block moves d samples later and the d samples before it fill its start.
            if (numSamples > d)
                std::copy_backward (samples, samples + (numSamples - d), samples + numSamples);
            copyOutOfRing (store, ringSize, write >= d ? write - d : write - d + ringSize, samples, std::min (d, numSamples));
        }

        writePosition[c] = (write + kept) % ringSize;
    }
}
