#include "dsp/LatencyDelayLine.h"

#include <algorithm>
#include <cmath>

LatencyDelayLine::LatencyDelayLine (int capacity)
    : size (std::max (4, capacity + 1))
{
}

void LatencyDelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // One second of samples; a ring needs at least one slot, whatever rate the host reports.
    const int newSize = std::max (1, static_cast<int> (spec.sampleRate));
    size = newSize;

    ring.setSize (static_cast<int> (spec.numChannels), newSize);
    ring.clear();

    for (int c = 0; c < numDelayedChannels; ++c)
        writePosition[c] = readPosition[c] = 0;
}

void LatencyDelayLine::setLatencyDelay (double samples, int channel) noexcept
{
    const double highest = static_cast<double> (size.load() - 1);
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

void LatencyDelayLine::delayChannels (juce::AudioBuffer<double>& buffer) noexcept
{
    // Only channels that both the buffer and the prepared ring have are touched; before the first
    // prepare the ring has none, so nothing happens.
    const int ringSize = ring.getNumSamples();
    const int channels = std::min ({ buffer.getNumChannels(), ring.getNumChannels(), numDelayedChannels });
    const int numSamples = buffer.getNumSamples();

    if (ringSize <= 0)
        return;

    for (int c = 0; c < channels; ++c)
    {
        // A delay set while a larger ring was in place is held to what this ring can give.
        const int d = std::min (static_cast<int> (delay[c].load()), ringSize - 1);
        double* samples = buffer.getWritePointer (c);
        double* store = ring.getWritePointer (c);
        int write = writePosition[c];
        int read = readPosition[c];

        // Positions stay in 0 ... ringSize - 1 and d below ringSize, so each wrap needs at most
        // one step instead of a division.
        for (int i = 0; i < numSamples; ++i)
        {
            store[write] = samples[i];
            write = (write == 0 ? ringSize : write) - 1;

            const int tap = read + d;
            samples[i] = store[tap >= ringSize ? tap - ringSize : tap];
            read = (read == 0 ? ringSize : read) - 1;
        }

        writePosition[c] = write;
        readPosition[c] = read;
    }
}
