#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/toolkit/DSPContext.h"

#include <array>
#include <vector>

namespace k746bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;

// A stereo block of white noise at -6 dB, the same for every run.
inline std::array<std::vector<double>, channels> makeNoiseBlock()
{
    DSPContext context;
    context.fixRandomSeed (2024);
    std::array<std::vector<double>, channels> block;

    for (auto& channel : block)
    {
        channel.resize (blockSize);
        for (auto& sample : channel)
            sample = 0.5 * (2.0 * context.nextRandom() / 32768.0 - 1.0);
    }

    return block;
}

// Reports the time per sample frame (both channels), shown as e.g. "71.5ns"; the budget at 48 kHz is
// 20833 ns per frame for the whole plug-in.
inline void reportNanosecondsPerSample (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter (blockSize,
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}

// Runs `process (channel, input)` over 512-sample stereo blocks of noise, as a host would
// call a plug-in at 48 kHz, and reports nanoseconds per sample frame.
template <typename Process>
void runStereoBlocks (benchmark::State& state, Process&& process)
{
    const auto input = makeNoiseBlock();
    std::array<std::vector<double>, channels> output { std::vector<double> (blockSize), std::vector<double> (blockSize) };
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            const double* in = input[(std::size_t) channel].data();
            double* out = output[(std::size_t) channel].data();

            for (int i = 0; i < blockSize; ++i)
                out[i] = process (channel, in[i]);
        }

        benchmark::DoNotOptimize (output[0].data());
        benchmark::DoNotOptimize (output[1].data());
        benchmark::ClobberMemory();
    }

    reportNanosecondsPerSample (state);
}
} // namespace k746bench
