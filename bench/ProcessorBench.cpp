// The whole processor as a host runs it: 48 kHz stereo in 512-sample blocks. Each run reports
// how many times faster than real time it processes ("x_realtime") and the share of one core
// that real-time playback would take ("core_percent"), from CPU time. The memory runs report the
// bytes the processor allocates while it is constructed and while it is prepared.
#include "core/PluginProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineScenarios.h"

#include "BenchSupport.h"

#include <ctime>
#include <memory>

using k746scenario::Scenario;

namespace
{
double threadCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

std::unique_ptr<PluginProcessor> makeProcessor (Scenario scenario, double rate)
{
    auto processor = std::make_unique<PluginProcessor>();
    processor->dspContext.fixRandomSeed (1);
    k746scenario::apply (*processor, scenario);
    processor->prepareToPlay (rate, k746bench::blockSize);
    return processor;
}

void runProcessor (benchmark::State& state, Scenario scenario)
{
    constexpr double rate = k746bench::sampleRate;
    constexpr int blockSize = k746bench::blockSize;
    auto processor = makeProcessor (scenario, rate);

    // A few seconds of seeded noise at -6 dB, cycled, so the modules see changing material.
    constexpr int inputBlocks = 400;
    juce::AudioBuffer<float> input (2, blockSize * inputBlocks);
    juce::Random random (2024);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int next = 0;

    // Let the tails build up before timing.
    for (int i = 0; i < inputBlocks; ++i)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, i * blockSize, blockSize);
        processor->processBlock (block, midi);
    }

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, next * blockSize, blockSize);
        next = (next + 1) % inputBlocks;
        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    const double audioSeconds = (double) state.iterations() * blockSize / rate;
    state.counters["x_realtime"] = audioSeconds / cpuSeconds;
    state.counters["core_percent"] = 100.0 * cpuSeconds / audioSeconds;
}

// One block right after "Reset" (or Bypass) is pressed: the flush clears the delay module's
// ping-pong and offset lines, whose length is fixed in seconds, inside that block.
void runBlock (benchmark::State& state, bool resetBefore)
{
    const double rate = (double) state.range (0);
    constexpr int blockSize = k746bench::blockSize;
    auto processor = makeProcessor (Scenario::defaults, rate);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    const juce::AudioBuffer<float> input (block);

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        if (resetBefore)
            processor->parameterChanged (ParamIds::reset, 1.0f);
        block.makeCopyOf (input, true);
        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    // The share of the block's real-time budget that this block takes.
    state.counters["budget_percent"] = 100.0 * cpuSeconds / ((double) state.iterations() * blockSize / rate);
}

// Bytes requested from the allocator while one processor is constructed and then prepared, and
// what each step leaves allocated.
void measureMemory (benchmark::State& state, double rate)
{
    k746alloc::Tally constructed, prepared;
    for (auto _ : state)
    {
        std::unique_ptr<PluginProcessor> processor;
        {
            k746alloc::ScopedTally counting;
            processor = std::make_unique<PluginProcessor>();
            constructed = counting.get();
        }
        {
            k746alloc::ScopedTally counting;
            processor->prepareToPlay (rate, k746bench::blockSize);
            prepared = counting.get();
        }
    }

    const auto mib = [] (double bytes) { return bytes / (1024.0 * 1024.0); };
    state.counters["construct_MiB"] = mib ((double) constructed.bytes);
    state.counters["construct_held_MiB"] = mib ((double) constructed.heldBytes);
    state.counters["construct_allocs"] = (double) constructed.allocations;
    state.counters["prepare_MiB"] = mib ((double) prepared.bytes);
    state.counters["prepare_held_MiB"] = mib ((double) prepared.heldBytes);
    state.counters["prepare_allocs"] = (double) prepared.allocations;
}
} // namespace

static void BM_ProcessorDefaults (benchmark::State& state) { runProcessor (state, Scenario::defaults); }
static void BM_ProcessorEverythingSeries (benchmark::State& state) { runProcessor (state, Scenario::everythingSeries); }
static void BM_ProcessorEverythingOversampled (benchmark::State& state) { runProcessor (state, Scenario::everythingOversampled); }
static void BM_ProcessorEverythingParallel (benchmark::State& state) { runProcessor (state, Scenario::everythingParallel); }
BENCHMARK (BM_ProcessorDefaults);
BENCHMARK (BM_ProcessorEverythingSeries);
BENCHMARK (BM_ProcessorEverythingOversampled);
BENCHMARK (BM_ProcessorEverythingParallel);

// Every block follows a Reset (the flush clears the delay lines), against ordinary blocks.
static void BM_ProcessorBlockAfterReset (benchmark::State& state) { runBlock (state, true); }
static void BM_ProcessorOrdinaryBlock (benchmark::State& state) { runBlock (state, false); }
BENCHMARK (BM_ProcessorBlockAfterReset)->Arg (44100)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorOrdinaryBlock)->Arg (44100)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond);

static void BM_ProcessorMemory48k (benchmark::State& state) { measureMemory (state, 48000.0); }
static void BM_ProcessorMemory192k (benchmark::State& state) { measureMemory (state, 192000.0); }
static void BM_ProcessorMemory384k (benchmark::State& state) { measureMemory (state, 384000.0); }
BENCHMARK (BM_ProcessorMemory48k)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorMemory192k)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ProcessorMemory384k)->Iterations (1)->Unit (benchmark::kMillisecond);
