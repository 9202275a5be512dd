#pragma once

#include "dsp/stages/HalfBandOversampler.h"
#include "dsp/stages/LatencyDelayLine.h"
#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

// Runs an owner's saturation step at twice the host rate and keeps the latency that the up- and
// downsampling filters add, cut to whole samples. Its three latency lines carry that latency so
// that the owners can delay the dry signals that bypass the oversampled stage.
class OversamplingManager
{
public:
    OversamplingManager();

    // Host thread. Rings, oversampler buffers and filter state are sized here. A new rate or
    // channel count (and the first prepare) clears the rings and the filter state; another block
    // size at the same rate and channel count keeps them, so the stage plays on.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Any thread.
    void setEnabled (bool on) noexcept;
    void updateFactorAndLatency() noexcept;
    int getLatency() const noexcept { return latency; }
    bool isEnabled() const noexcept { return enabled; }

    // Audio thread: upsamples the buffer, runs step on the upsampled block and downsamples the
    // result back into the buffer. A buffer longer than the prepared block size is handled in
    // pieces of that size, which gives the same result since the filters run continuously.
    void processOversampled (juce::AudioBuffer<double>& buffer,
                             const std::function<void (juce::dsp::AudioBlock<double>&)>& step) noexcept;
    // Audio thread, for a block its owner processes without oversampling: the filters would
    // hold the signal of the last oversampled block until the stage is used again, so the next
    // oversampled block starts them from silence instead.
    void rest() noexcept { filtersStale = true; }

    // A module delays its own dry input with the first line; the processor delays the dry signal
    // of its mix with the second and its bypass copy with the third.
    const std::unique_ptr<LatencyDelayLine> ownDryLine;
    const std::unique_ptr<LatencyDelayLine> mixDryLine;
    const std::unique_ptr<LatencyDelayLine> bypassDryLine;

private:
    // The lines carry the oversampler's latency, 49 samples at every rate (fixed by the filter
    // design). Each holds that much recent input on every block, counted or not, so a longer
    // capacity would only be copied around.
    static constexpr int lineCapacity = 49;
    static constexpr size_t minimumOversamplerChannels = 2;

    static std::unique_ptr<HalfBandOversampler> makeOversampler (size_t numChannels);

    RelaxedAtomic<bool> enabled { false };
    RelaxedAtomic<int> latency { 0 };
    std::unique_ptr<HalfBandOversampler> oversampler;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

    // The filter stages keep the channel count they were built with; blocks are limited to it.
    size_t oversamplerChannels = minimumOversamplerChannels;
    // Longest host-rate block the oversampler's buffers hold.
    size_t oversamplerBlockSize = 0;
    // The oversampler's latency is fixed by its filter design, so it is read once when it is built
    // and never from the oversampler while another thread might be replacing it.
    RelaxedAtomic<double> oversamplerLatency { 0.0 };

    // Audio thread: the filters hold audio from before a stretch without oversampling.
    bool filtersStale = false;
};
