// Cost of the building blocks shared by the processor and the modules, block by block as the
// owners call them: 48 kHz, stereo, 512-sample blocks, time per sample frame.

#include "BenchSupport.h"

#include "dsp/toolkit/DSPContext.h"
#include "dsp/stages/DryWetStage.h"
#include "dsp/dynamics/DuckCompressor.h"
#include "dsp/stages/GainRamp.h"
#include "dsp/stages/K_748.h"
#include "dsp/stages/LatencyDelayLine.h"
#include "dsp/dynamics/MClipper.h"
#include "dsp/stages/OversamplingManager.h"

using namespace k746bench;

namespace
{
// Block size, rate and channel count match BenchSupport, so the per-sample figures line up with
// the toolkit benchmarks.
constexpr int numChannels = channels;
const juce::dsp::ProcessSpec spec { sampleRate, blockSize, numChannels };

// The shared noise block raised to peaks of about 1.2, so that the clipper's knee and the
// shaper's limits are reached.
juce::AudioBuffer<double> makeSignal()
{
    const auto noise = makeNoiseBlock();
    juce::AudioBuffer<double> buffer (numChannels, blockSize);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 2.4 * noise[(size_t) c][(size_t) i]);
    return buffer;
}

// Every benchmark here reports through this, as a rate over the 512 frames of each iteration.
void reportPerSample (benchmark::State& state)
{
    reportNanosecondsPerSample (state);
}

void BM_LatencyDelayLine (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    LatencyDelayLine line (500);
    line.prepare (spec);
    // The line rewrites the same buffer in place each iteration without a refresh, so only the
    // delay's own work is timed.
    line.setLatencyDelay (49.0, -1);
    auto buffer = makeSignal();
    for (auto _ : state)
    {
        line.delayChannels (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
}

void BM_OversampledSaturation (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    DSPContext context;
    OversamplingManager manager;
    manager.prepare (spec);
    manager.setEnabled (true);
    auto saturation = makeK748 (&context);
    saturation->setAmount (0.5f);
    // Sample-major, then channel, as in BM_K748. Sizes are read from the block it is given rather
    // than assumed to be blockSize.
    const auto step = [&] (juce::dsp::AudioBlock<double>& up)
    {
        for (size_t i = 0; i < up.getNumSamples(); ++i)
            for (size_t c = 0; c < up.getNumChannels(); ++c)
                saturation->processSample (up.getChannelPointer (c)[i], static_cast<int> (c));
    };
    const auto signal = makeSignal();
    juce::AudioBuffer<double> buffer (numChannels, blockSize);
    for (auto _ : state)
    {
        // Copying a fresh input each iteration keeps the saturator from working on its own output;
        // the copy is part of the timed cost.
        buffer.makeCopyOf (signal, true);
        manager.processOversampled (buffer, step);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
}

void BM_DuckCompressor (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    DuckCompressor left, right;
    for (auto* comp : { &left, &right })
    {
        comp->threshold = -20.0;
        comp->ratio = 4.0;
        comp->attack = 70.0;
        comp->release = 200.0;
        comp->knee = 2.0;
        // The mode comes from the benchmark argument 0..2, so each mode gets its own figure.
        comp->mode = static_cast<int> (state.range (0));
        comp->update();
        comp->prepare (sampleRate);
    }
    const auto key = makeSignal();
    auto signal = makeSignal();
    for (auto _ : state)
    {
        const double* keyL = key.getReadPointer (0);
        const double* keyR = key.getReadPointer (1);
        double* l = signal.getWritePointer (0);
        double* r = signal.getWritePointer (1);
        for (int i = 0; i < blockSize; ++i)
        {
            l[i] = left.processSample (keyL[i], l[i]);
            r[i] = right.processSample (keyR[i], r[i]);
        }
        benchmark::DoNotOptimize (l);
        // Key and signal come from the same noise, so copying the key back restores the signal
        // input for the next iteration.
        signal.makeCopyOf (key, true);
    }
    reportPerSample (state);
}

void BM_MClipper (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    MClipper clipper;
    // Zero threshold with a knee of 1. Peaks near 1.2 reach past the knee.
    clipper.threshold = 0.0;
    clipper.knee = 1.0;
    const auto signal = makeSignal();
    juce::AudioBuffer<double> buffer (numChannels, blockSize);
    for (auto _ : state)
    {
        buffer.makeCopyOf (signal, true);
        clipper.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
}

void BM_K748 (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    DSPContext context;
    auto saturation = makeK748 (&context);
    // The argument is amount × 10, so 0 and 5 time the shaper at amounts 0 and 0.5.
    saturation->setAmount (static_cast<float> (state.range (0)) / 10.0f);
    const auto signal = makeSignal();
    juce::AudioBuffer<double> buffer (numChannels, blockSize);
    for (auto _ : state)
    {
        buffer.makeCopyOf (signal, true);
        double* const* channels = buffer.getArrayOfWritePointers();
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < numChannels; ++c)
                saturation->processSample (channels[c][i], c);
        benchmark::DoNotOptimize (channels[0]);
    }
    reportPerSample (state);
}

void BM_GainRamp (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    GainRamp ramp;
    const auto signal = makeSignal();
    juce::AudioBuffer<double> buffer (numChannels, blockSize);
    bool up = false;
    for (auto _ : state)
    {
        // A new target every block, so every block ramps.
        ramp.setTarget (up ? 1.0f : 0.5f);
        // Alternating 1.0 and 0.5 gives a new target every iteration.
        up = ! up;
        buffer.makeCopyOf (signal, true);
        ramp.apply (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
}

void BM_DryWetStage (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as in the processor\'s block
    DryWetStage stage;
    // Each mixing rule 0..6 is timed separately with the same dry proportion.
    stage.setMixingRule (static_cast<int> (state.range (0)));
    stage.setDryProportion (0.4f);
    stage.prepare (spec);
    const auto wet = makeSignal();
    const auto dry = makeSignal();
    juce::AudioBuffer<double> io (numChannels, blockSize);
    for (auto _ : state)
    {
        io.makeCopyOf (dry, true);
        // The wet buffer is filled directly before mixing, and the dry signal sits in io.
        stage.wetBuffer.makeCopyOf (wet, true);
        stage.mixInto (io);
        benchmark::DoNotOptimize (io.getReadPointer (0));
    }
    reportPerSample (state);
}
} // namespace

BENCHMARK (BM_LatencyDelayLine);
BENCHMARK (BM_OversampledSaturation);
BENCHMARK (BM_DuckCompressor)->ArgName ("mode")->DenseRange (0, 2);
BENCHMARK (BM_MClipper);
BENCHMARK (BM_K748)->ArgName ("amountx10")->Arg (0)->Arg (5);
BENCHMARK (BM_GainRamp);
// The argument ranges here must stay within the values each setter accepts.
BENCHMARK (BM_DryWetStage)->ArgName ("rule")->DenseRange (0, 6);
