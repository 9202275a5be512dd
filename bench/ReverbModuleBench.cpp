/*
 * Times the reverb module on its own, in three settings: its parameter defaults, the same with
 * oversampling, and everything switched on with oversampling. Each run builds a seeded context and
 * prepares the module at the bench rate, block size and channel count. It then applies the chosen
 * settings and only after that switches oversampling. Every iteration refills one double-precision
 * block from the same noise and processes it in place, and the run reports nanoseconds per sample.
 */
#include "dsp/toolkit/DSPContext.h"
#include "dsp/reverb/K_745.h"

#include "BenchSupport.h"

#include <memory>

using namespace k746bench;

namespace
{
// The reverb controls at their parameter defaults, as the parameter dispatch applies them.
void applyDefaultSettings (K_745& module)
{
    module.setDecay (0.0412f);
    module.setDiffusion (70.0f, 50.0f);
    module.setPlateSize (0);
    module.setDamping (4000.0f);
    module.setPreDelay (0.0f);
    // Band limits of 10 Hz ... 10 kHz narrowed by a bandwidth of 0.074.
    module.setHighPassCutoff (39.5704f);
    module.setLowPassCutoff (9970.4296f);
    module.setMix (0.00175f);
    module.setMixingRule (0);
    module.setSaturation (0.0f);
    module.setInputGain (1.0f);
    module.setOutputGain (1.0f);
    module.setDuckerEnabled (0);
}

// Everything switched on: saturation, ducker, a long pre-delay, the large plate, full mix.
void applyEverythingOn (K_745& module)
{
    // Starting from the defaults leaves every control not set below (damping, band, diffusion) at
    // its default value.
    applyDefaultSettings (module);
    module.setDecay (0.8f);
    module.setPlateSize (2);
    module.setPreDelay (120.0f);
    module.setMix (1.0f);
    module.setSaturation (0.5f);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Channel 0 configures the left ducker and channel 1 the right, with identical settings;
        // update() runs after all of a ducker's fields are written.
        auto& compressor = (ch == 0 ? module.getDuckerLeft() : module.getDuckerRight());
        compressor.threshold = -20.0;
        compressor.ratio = 4.0;
        compressor.attack = 70.0;
        compressor.release = 100.0;
        compressor.knee = 2.0;
        compressor.mode = 0;
        compressor.update();
    }

    module.setDuckerEnabled (1);
}

enum class Settings
{
    defaults,
    defaultsOversampled,
    everythingOnOversampled
};

void runReverbModule (benchmark::State& state, Settings settings)
{
    DSPContext context;
    // A fixed seed gives every run the same random sequence, so timings compare like with like.
    context.fixRandomSeed (1);
    auto module = std::make_unique<K_745> (&context);
    context.setSampleRate (sampleRate);
    module->prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });

    if (settings == Settings::everythingOnOversampled)
        applyEverythingOn (*module);
    else
        applyDefaultSettings (*module);

    // Only Settings::defaults runs without oversampling; both other settings enable it.
    module->getOversampling().setEnabled (settings != Settings::defaults);

    const auto input = makeNoiseBlock();
    juce::AudioBuffer<double> block (channels, blockSize);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        // The block is refilled on every iteration because process overwrites it in place.
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, input[(size_t) ch].data(), blockSize);

        module->process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportNanosecondsPerSample (state);
}

} // namespace

static void BM_ReverbModuleDefault (benchmark::State& state) { runReverbModule (state, Settings::defaults); }
BENCHMARK (BM_ReverbModuleDefault);

static void BM_ReverbModuleDefaultOversampled (benchmark::State& state) { runReverbModule (state, Settings::defaultsOversampled); }
BENCHMARK (BM_ReverbModuleDefaultOversampled);

static void BM_ReverbModuleEverythingOnOversampled (benchmark::State& state)
{
    runReverbModule (state, Settings::everythingOnOversampled);
}
BENCHMARK (BM_ReverbModuleEverythingOnOversampled);
