#include "dsp/stages/LatencyDelayLine.h"

#include "dsp/toolkit/RingCopy.h"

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
        writePosition[c] = 0;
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

void LatencyDelayLine::delayChannels (juce::AudioBuffer<double>& buffer, bool delaying) noexcept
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
        const int d = delaying ? std::min (static_cast<int> (delay[c].load()), ringSize - 1) : 0;
        double* samples = buffer.getWritePointer (c);
        double* store = ring.getWritePointer (c);
        int write = writePosition[c];

        // Each piece is written whole into the ring and then read back d samples earlier. A piece
        // no longer than ringSize - d never overwrites a slot it still has to read.
        for (int start = 0; start < numSamples;)
        {
            const int n = std::min (numSamples - start, ringSize - d);
            copyIntoRing (samples + start, n, store, ringSize, write);
            if (d > 0)
                copyOutOfRing (store, ringSize, write >= d ? write - d : write - d + ringSize, samples + start, n);
            write = (write + n) % ringSize;
            start += n;
        }

        writePosition[c] = write;
    }
}
