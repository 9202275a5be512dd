#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Two-times oversampling with one half-band equiripple FIR stage designed for maximum quality:
// the filters and the arithmetic of juce::dsp::Oversampling<double> built with
// filterHalfBandFIREquiripple, maximum quality and no integer-latency delay. That class shifts
// each filter history by two places for every sample; here each history is a window that slides
// along a longer store and is copied back to the store's front only when it reaches the end.
// Every sum runs over the same values in the same order, so the output is the same to the bit.
class HalfBandOversampler
{
public:
    // The filter state is allocated here, for this many channels.
    explicit HalfBandOversampler (size_t numChannels);

    // Latency at the host rate, in samples (a fraction).
    double getLatencyInSamples() const noexcept { return latency; }

    // Host thread: sizes the oversampled buffer for blocks of up to this many host-rate samples
    // and clears every state.
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);
    void reset() noexcept;

    // Audio thread. The block has at most the channels given at construction and at most the
    // samples given to initProcessing; the result is a view of the oversampled buffer.
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

private:
    // A filter history of `length` samples: index k is store[start + k]. Only even indices are
    // ever written; odd ones stay 0, as they do in the shifted history.
    struct History
    {
        std::vector<double> store;
        size_t start = 0;

        double* window (size_t length) noexcept;
        void advance() noexcept { start += 2; }
    };

    const size_t numChannels;
    std::vector<double> coefficientsUp, coefficientsDown;
    size_t lengthUp = 0, lengthDown = 0;
    double latency = 0.0;

    juce::AudioBuffer<double> oversampled;
    std::vector<History> historyUp, historyDown;
    std::vector<std::vector<double>> oddHistoryDown; // the down filter's odd-phase ring
    std::vector<size_t> oddPosition;
};
