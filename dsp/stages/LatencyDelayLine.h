#pragma once

#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// A two-channel integer delay line that delays dry signals by the oversampling latency, so that
// they stay aligned with the oversampled wet path. Channels 0 and 1 each have their own delay;
// further channels of a buffer pass through.
//
// The line holds the most recent input as far back as the longest delay it gives, and no more:
// whatever delay it is given next, and whether or not it delayed the blocks before, the samples
// that delay reaches back to are there. Its memory does not grow with the sample rate.
class LatencyDelayLine
{
public:
    // capacity: the longest delay in samples (at least 3).
    explicit LatencyDelayLine (int capacity);

    // Host thread: the held input is sized for the buffer's channels and cleared; the delays keep
    // their values.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Any thread. channel -1 sets both channels; the value is limited to 0 ... size - 1 and its
    // whole part is the delay used.
    void setLatencyDelay (double samples, int channel) noexcept;
    double getLatencyDelay (int channel) const noexcept;

    // One more than the longest delay.
    int getSize() const noexcept { return size; }

    // Audio thread: delays channels 0 and 1 of the buffer in place. With `delaying` false the
    // buffer is left as it is and only its most recent samples are kept: a line whose delay does
    // not count at the moment still holds the recent signal, so that once it counts again it
    // delays that signal instead of playing silence or audio from long ago.
    void delayChannels (juce::AudioBuffer<double>& buffer, bool delaying = true) noexcept;

private:
    static constexpr int numDelayedChannels = 2;

    const int size;
    // The held input plus room for as many new samples, so that a block's newest samples can be
    // stored before the delayed ones are read without overwriting them.
    const int ringSize;
    RelaxedAtomic<double> delay[numDelayedChannels] { 0.0, 0.0 };
    juce::AudioBuffer<double> ring;
    int writePosition[numDelayedChannels] {}; // the slot after the newest held sample
};
