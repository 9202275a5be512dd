// The whole processor over the same 10 s of noise (48 kHz stereo, 512-sample blocks) in every
// iteration: at its defaults, with the reverb alone and with both modules off. These are the
// settings scripts/bench-side-by-side.sh compares between builds of different commits, so this
// file builds against earlier commits too: it sets the processor only through its parameters.
// Each run reports how many times faster than real time it processes ("x_realtime"), from CPU time.
#include "core/PluginProcessor.h"

#include "BenchSupport.h"

#include <ctime>
#include <memory>

namespace
{
double threadCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

void set (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A build that times the modules' flush by the clock flushes them when the processor is built and
// restores them on message-thread timers, which never run here. That restore is done at once, so
// that every build is measured with its modules running.
template <typename Module>
auto restoreAtOnce (Module& module, int) -> decltype (module.pollFlush (0.0), void())
{
    module.pollFlush (juce::Time::getMillisecondCounterHiRes() + 60000.0);
}

template <typename Module>
void restoreAtOnce (Module&, long)
{
}

void runTenSeconds (benchmark::State& state, bool delayOn, bool reverbOn)
{
    constexpr double rate = k746bench::sampleRate;
    constexpr int blockSize = k746bench::blockSize;
    constexpr int blocks = 938; // 10 s and a few samples

    auto processor = std::make_unique<PluginProcessor>();
    processor->dspContext.fixRandomSeed (1);
    set (*processor, ParamIds::bbdPower, delayOn ? 1.0f : 0.0f);
    set (*processor, ParamIds::revPower, reverbOn ? 1.0f : 0.0f);
    processor->prepareToPlay (rate, blockSize);
    restoreAtOnce (*processor->delayModule, 0);
    restoreAtOnce (*processor->reverbModule, 0);

    // Seeded noise at -6 dB, the same in every build and iteration.
    juce::AudioBuffer<float> input (2, blockSize * blocks);
    juce::Random random (2024);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto render = [&]
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, b * blockSize, blockSize);
            processor->processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    };

    // Once untimed, so that the tails have built up.
    render();

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
        render();
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    state.counters["x_realtime"] = (double) state.iterations() * blocks * blockSize / rate / cpuSeconds;
}
} // namespace

static void BM_TenSecondsDefaults (benchmark::State& state) { runTenSeconds (state, true, true); }
static void BM_TenSecondsReverbAlone (benchmark::State& state) { runTenSeconds (state, false, true); }
static void BM_TenSecondsModulesOff (benchmark::State& state) { runTenSeconds (state, false, false); }
BENCHMARK (BM_TenSecondsDefaults)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TenSecondsReverbAlone)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TenSecondsModulesOff)->Unit (benchmark::kMillisecond);
