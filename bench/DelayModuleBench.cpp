#include "BenchSupport.h"

#include "dsp/delay/K_742.h"

#include <juce_events/juce_events.h>

#include <memory>

using namespace k746bench;

namespace
{
// The parameter defaults as the dispatch hands them to the module: clock 120 BPM at "1/4"
// (0.5 s), Regen 0.31, Texture 0.439, Mod Depth 0.133, Mod Rate 0.081 Hz, noise on at -10 dB,
// band 1 kHz ... 8 kHz, mix 17.1 %, no ping-pong, no saturation, unity trims, ducker off.
void applyDefaults (K_742& module)
{
    module.setDelayTimes (0.5f, 0.5f);
    module.setOffsets (0.0f, 0.0f);
    module.setRegen (0.031f);
    module.setBbdAmount (0.0439f);
    module.setModDepth (0.0133f);
    module.setModRate (0.081f);
    module.setNoiseEnabled (true);
    module.setNoiseLevel (-10.0f);
    module.setLowPassCutoff (8000.0f);
    module.setHighPassCutoff (1000.0f);
    module.setMix (0.171f);
    module.setPingPong (false);
    module.setSaturation (0.0f);
    module.setInputGain (1.0f);
    module.setOutputGain (1.0f);
    module.setDuckerEnabled (0);
}

void delayModuleBench (benchmark::State& state, bool oversampled)
{
    // The module runs its flush timer on the message thread, which needs JUCE's runtime.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    DSPContext context;
    context.setSampleRate (sampleRate);
    auto module = std::make_unique<K_742> (&context);
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };

    module->getOversampling().setEnabled (oversampled);
    module->prepare (spec);
    applyDefaults (*module);

    const auto input = makeNoiseBlock();
    juce::AudioBuffer<double> buffer (channels, blockSize);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input[(std::size_t) ch].data(), blockSize);

        module->advanceMix (blockSize);
        module->process (buffer);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportNanosecondsPerSample (state);
}
} // namespace

static void BM_DelayModuleDefaults (benchmark::State& state) { delayModuleBench (state, false); }
BENCHMARK (BM_DelayModuleDefaults);

static void BM_DelayModuleOversampled (benchmark::State& state) { delayModuleBench (state, true); }
BENCHMARK (BM_DelayModuleOversampled);
