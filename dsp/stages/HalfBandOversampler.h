#pragma once

#include "dsp/lanes/DoublePair.h"
#include "dsp/lanes/SymmetricSums.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Two-times oversampling with one half-band equiripple FIR stage designed for maximum quality:
// the filters and the arithmetic of juce::dsp::Oversampling<double> built with
// filterHalfBandFIREquiripple, maximum quality and no integer-latency delay, to the bit.
//
// That class shifts each filter history by two places for every sample, and every other place
// of a history only ever holds 0. Here a history keeps only the places that matter, as a window
// that slides along a longer store and is copied back to the store's front when it reaches the
// end, and the channels run in pairs, one per lane of a DoublePair: every sum runs over the same
// values in the same order as before, one channel per lane. The filters' inputs do not depend on
// their outputs, so a stretch of new samples enters a history first and the stretch's sums follow
// in one run, two windows at a time where the processor allows.
class HalfBandOversampler
{
public:
    // The filter state is allocated here, for this many channels. The sums run on the given kernel.
    explicit HalfBandOversampler (size_t numChannels, symmetricsums::Kernel kernel = symmetricsums::widest());

    // Latency at the host rate, in samples (a fraction).
    double getLatencyInSamples() const noexcept { return latency; }

    // Host thread: sizes the oversampled buffer for blocks of up to this many host-rate samples.
    // The filter histories do not depend on the block size and are kept: reset() clears them.
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);
    void reset() noexcept;

    // Audio thread. The block has at most the channels given at construction and at most the
    // samples given to initProcessing; the result is a view of the oversampled buffer. A channel
    // the block leaves out is filtered as silence when its pair's other channel is in the block,
    // and left as it is otherwise.
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

private:
    // The history of two channels: `length` pairs, pair k at store[2 * (start + k)].
    struct PairHistory
    {
        std::vector<double> store;
        size_t start = 0;

        // Room for `incoming` new pairs after the `kept` newest ones, which start the window.
        double* window (size_t kept, size_t incoming) noexcept;
        void advance (size_t pairs) noexcept { start += pairs; }
    };

    // The even-indexed taps a history meets, each repeated four times (see SymmetricSums.h).
    static std::vector<double> pairedTaps (const std::vector<double>& coefficients);

    const symmetricsums::Kernel sums;
    const size_t numChannels;
    const size_t numPairs;
    std::vector<double> coefficientsUp, coefficientsDown;
    std::vector<double> tapsUp, tapsDown;
    size_t lengthUp = 0, lengthDown = 0;
    double latency = 0.0;

    juce::AudioBuffer<double> oversampled;
    std::vector<PairHistory> historyUp, historyDown;
    std::vector<std::vector<double>> oddHistoryDown; // the down filter's odd-phase ring, in pairs
    std::vector<size_t> oddPosition;
};
