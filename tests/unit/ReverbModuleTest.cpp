/*
 * Tests for the K_745 plate reverb module. ModuleRig builds a module the way the processor does
 * and feeds it buffers block by block. Before each block it advances the module's flush by that
 * block's sample count, so flush timing is counted in audio rather than clock time. Small helpers
 * make seeded noise and impulses, check for non-finite samples and measure how fast a tail's
 * energy decays. The tests cover the decay-to-gain mapping, plate-size selection, dry passthrough,
 * mono handling, the flush's mute and restore sequence, recovery from NaN or infinite input, and
 * finite output at every extreme setting and rate.
 */
#include "dsp/toolkit/DSPContext.h"
#include "dsp/reverb/K_745.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Both the maximum block size given to prepare and the chunk size used by run, so no processed
// block is ever larger than what the module was prepared for.
constexpr int blockSize = 512;

// A module built the way the processor builds it: constructed at the context's default rate,
// then the rate is set and the module prepared.
struct ModuleRig
{
    explicit ModuleRig (double rate, int channels = 2)
    {
        // The seed is fixed before the module exists, so two rigs built alike draw the same
        // numbers; the mono and stereo rigs below are compared sample for sample and depend on
        // this.
        context.fixRandomSeed (11);
        module = std::make_unique<K_745> (&context);
        context.setSampleRate (rate);
        module->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
    }

    // Processes a buffer of any length in blocks; returns the output.
    juce::AudioBuffer<double> run (const juce::AudioBuffer<double>& input)
    {
        juce::AudioBuffer<double> output (input.getNumChannels(), input.getNumSamples());
        juce::AudioBuffer<double> block (input.getNumChannels(), blockSize);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, input.getNumSamples() - start);
            // Only the last block can be shorter: 48000 samples make 93 blocks of 512 and one of
            // 384. avoidReallocating keeps the same storage when shrinking.
            block.setSize (input.getNumChannels(), n, false, false, true);

            for (int ch = 0; ch < input.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, input, ch, start, n);

            // The flush advances by the number of samples about to be processed, and this happens
            // before process is called, matching the processor's order of steps.
            module->advanceFlush (n);
            module->process (block);

            for (int ch = 0; ch < input.getNumChannels(); ++ch)
                output.copyFrom (ch, start, block, ch, 0, n);
        }

        return output;
    }

    juce::AudioBuffer<double> runSilence (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<double> silence (channels, numSamples);
        silence.clear();
        return run (silence);
    }

    DSPContext context;
    std::unique_ptr<K_745> module;
};

// Uniform noise in [-amplitude, amplitude); the same seed always gives the same buffer, which
// keeps every test reproducible.
juce::AudioBuffer<double> noise (int channels, int numSamples, double amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<double> buffer (channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, (random.nextDouble() * 2.0 - 1.0) * amplitude);

    return buffer;
}

// A unit impulse at sample 0 on every channel, with the rest silent.
juce::AudioBuffer<double> impulse (int channels, int numSamples)
{
    juce::AudioBuffer<double> buffer (channels, numSamples);
    buffer.clear();

    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample (ch, 0, 1.0);

    return buffer;
}

// Returns false at the first NaN or infinity found on any channel.
bool allFinite (const juce::AudioBuffer<double>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

// Seconds until the backward-integrated energy of the response has fallen by 20 dB: longer means
// a slower tail.
double energyDecayTime (const juce::AudioBuffer<double>& response, double rate)
{
    // remaining[i] holds the energy from sample i to the end, summed over channels. The extra
    // trailing zero lets the backward recurrence start at the last sample.
    std::vector<double> remaining ((size_t) response.getNumSamples() + 1, 0.0);

    for (int i = response.getNumSamples() - 1; i >= 0; --i)
    {
        double energy = 0.0;
        for (int ch = 0; ch < response.getNumChannels(); ++ch)
            energy += response.getSample (ch, i) * response.getSample (ch, i);
        remaining[(size_t) i] = remaining[(size_t) i + 1] + energy;
    }

    // A 20 dB fall is a factor of 100 in energy, hence the 0.01. An all-silent response never
    // passes this test because 0 < 0 is false, so it reports the full length.
    for (size_t i = 0; i < remaining.size(); ++i)
        if (remaining[i] < remaining[0] * 0.01)
            return (double) i / rate;

    return (double) response.getNumSamples() / rate;
}

// The reverb's tail after an impulse, with every smoother settled at the given settings.
double tailDecayTime (float decay, int plateSize)
{
    const double rate = 48000.0;
    ModuleRig rig (rate);
    rig.module->setMix (1.0f);
    rig.module->setDecay (decay);
    rig.module->setPlateSize (plateSize);
    rig.module->setDiffusion (70.0f, 50.0f);
    rig.module->setDamping (4000.0f);
    rig.module->setHighPassCutoff (40.0f);
    rig.module->setLowPassCutoff (9000.0f);
    // Two seconds of silence let every smoother reach the settings before the impulse is sent.
    rig.runSilence (2 * 48000);

    // The response lasts three seconds, so any decay time longer than that is capped at 3 s.
    return energyDecayTime (rig.run (impulse (2, 3 * 48000)), rate);
}
} // namespace

TEST (ReverbModule, DecayMapsOntoTheTankGain)
{
    DSPContext context;
    K_745 module (&context);

    struct Case
    {
        float decay;
        double gain;
    };

    // gain = 0.95 (0.995 v + 0.05)
    for (const auto& c : { Case { 0.0f, 0.0475 }, Case { 0.0412f, 0.0864443 }, Case { 0.5f, 0.520125 },
                           Case { 1.0f, 0.99275 } })
    {
        // The gain is read straight after each setDecay on a module that is never prepared. For v
        // = 0.5: 0.995 × 0.5 + 0.05 = 0.5475, and 0.95 × 0.5475 = 0.520125.
        module.setDecay (c.decay);
        EXPECT_NEAR (module.getPlate().getDecayGain(), c.gain, 1e-7) << c.decay;
    }
}

TEST (ReverbModule, TailLastsLongerWithMoreDecayAndLargerPlates)
{
    const double shortDecay = tailDecayTime (0.2f, 1);
    const double mediumDecay = tailDecayTime (0.5f, 1);
    const double longDecay = tailDecayTime (0.8f, 1);
    // Each step in decay must lengthen the tail by more than 20 %.
    EXPECT_LT (shortDecay * 1.2, mediumDecay);
    EXPECT_LT (mediumDecay * 1.2, longDecay);

    const double smallPlate = tailDecayTime (0.5f, 0);
    const double largePlate = tailDecayTime (0.5f, 2);
    // The small plate must beat the medium one by more than 20 %, and the large plate by more than
    // 10 %.
    EXPECT_LT (smallPlate * 1.2, mediumDecay);
    EXPECT_LT (mediumDecay * 1.1, largePlate);
}

TEST (ReverbModule, PlateSizeIndexSelectsTheScale)
{
    DSPContext context;
    K_745 module (&context);

    struct Case
    {
        int index;
        double scale;
    };

    // The expected scales are the float values 1.3 and 0.3 widened to double. Indices 7, -1 and 3
    // all give the index-0 scale, and 7 comes right after 2, which shows that an out-of-range
    // index does not keep the previous scale.
    for (const auto& c : { Case { 2, 1.2999999523162842 }, Case { 1, 1.0 }, Case { 0, 0.30000001192092896 },
                           Case { 2, 1.2999999523162842 }, Case { 7, 0.30000001192092896 },
                           Case { 1, 1.0 }, Case { -1, 0.30000001192092896 }, Case { 3, 0.30000001192092896 } })
    {
        module.setPlateSize (c.index);
        EXPECT_EQ (module.getPlate().getPlateScale(), c.scale) << c.index;
        // The length factor is the fixed ratio times the selected scale, checked for every index,
        // including those out of range.
        EXPECT_DOUBLE_EQ (module.getPlate().getLengthFactor(), 44100.0 / 29761.0 * c.scale) << c.index;
    }
}

// With the mix at 0 the module leaves the block as it came, delayed by the oversampling latency
// when oversampling is on.
TEST (ReverbModule, MixZeroPassesTheInput)
{
    for (const bool oversampled : { false, true })
    {
        SCOPED_TRACE (oversampled ? "oversampled" : "not oversampled");
        ModuleRig rig (48000.0);
        rig.module->getOversampling().setEnabled (oversampled);
        rig.module->setMix (0.0f);
        rig.module->setDecay (0.9f);
        rig.module->setSaturation (0.8f);

        // Latency is nonzero exactly when oversampling is on.
        const int latency = rig.module->getOversampling().getLatency();
        EXPECT_EQ (latency > 0, oversampled);

        // Let the mixer's own smoothing finish.
        rig.run (noise (2, 48000, 0.5, 1));

        // A fresh seed, so this input differs from the settling noise that came before it.
        const auto input = noise (2, 8 * blockSize, 0.5, 2);
        const auto output = rig.run (input);

        // Equality is exact. The first latency samples are skipped because they still carry the
        // end of the settling run.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - latency)) << ch << " " << i;
    }
}

// A mono block feeds the same sample to both plate inputs and keeps the left output.
TEST (ReverbModule, MonoBlockUsesTheLeftOutputOfBothInputs)
{
    // Prepared with one channel, so each block it processes has a single channel.
    ModuleRig mono (44100.0, 1);
    ModuleRig stereo (44100.0, 2);

    for (auto* rig : { &mono, &stereo })
    {
        rig->module->setMix (0.6f);
        rig->module->setDecay (0.7f);
    }

    const auto source = noise (1, 4 * blockSize, 0.5, 5);
    juce::AudioBuffer<double> both (2, source.getNumSamples());
    both.copyFrom (0, 0, source, 0, 0, source.getNumSamples());
    both.copyFrom (1, 0, source, 0, 0, source.getNumSamples());

    const auto monoOut = mono.run (source);
    const auto stereoOut = stereo.run (both);

    // Only channel 0 is compared, since the mono rig has no other output.
    for (int i = 0; i < source.getNumSamples(); ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;
}

TEST (ReverbModule, FlushMutesTheDecayThenRepeatsAndRestoresAfterTheAudioProcessed)
{
    DSPContext context;
    K_745 module (&context);
    // Audio processed since the last call (at the construction rate), then the step due after it.
    const auto process = [&module] (double ms)
    {
        // The module is never prepared, so it runs at the construction rate: 44.1 samples per
        // millisecond, rounded, so 400 ms is 17640 samples.
        module.advanceFlush ((int) std::lround (ms * 44.1));
        module.advanceFlush (0);
    };

    // Before any decay setting the stored value is 0, so the restore gives 0.
    EXPECT_NEAR (module.getPlate().getDecayGain(), 0.8, 1e-7);
    // The flush sets the tank gain to 0 at once, before any audio is processed.
    module.flushModule();
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);
    process (800.0);
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);

    // The gain for decay 1.0 is 0.95 × (0.995 + 0.05) = 0.95 × 1.045.
    const double restored = 0.99275;

    // A decay change during a flush acts at once and is overwritten by the 400 ms step.
    module.flushModule();
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);
    module.setDecay (1.0f);
    process (399.0);
    EXPECT_NEAR (module.getPlate().getDecayGain(), restored, 1e-6);
    // The 400 ms step mutes again and overrides the setDecay made during the flush.
    process (1.0);
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);
    process (399.0);
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);
    process (1.0);
    // The restore lands 800 ms after the flush.
    EXPECT_NEAR (module.getPlate().getDecayGain(), restored, 1e-6);

    // A second flush restarts the sequence from its own time.
    module.flushModule();
    process (300.0);
    module.flushModule();
    module.setDecay (1.0f);
    process (100.0);
    EXPECT_NEAR (module.getPlate().getDecayGain(), restored, 1e-6);
    process (300.0);
    // This point is 400 ms after the second flush, so its own mute step has acted.
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);
    process (399.0);
    EXPECT_EQ (module.getPlate().getDecayGain(), 0.0);
    process (1.0);
    EXPECT_NEAR (module.getPlate().getDecayGain(), restored, 1e-6);

    // Nothing more happens once restored.
    module.setDecay (0.0f);
    // Two seconds pass with no further step after the restore, so the 0.0475 set for decay 0
    // stays.
    process (2000.0);
    EXPECT_NEAR (module.getPlate().getDecayGain(), 0.0475, 1e-7);
}

// The flush fades the tank through the decay smoother: the tail dies while muted (what has
// already passed the decay gain still finishes its trip around the tank, about 0.36 s per half at
// plate size 1), and the plate rings again after the restore, 800 ms of audio later; its lines
// are never cleared.
TEST (ReverbModule, FlushFadesTheTailAndTheReverbReturns)
{
    ModuleRig rig (48000.0);
    rig.module->setMix (1.0f);
    rig.module->setDecay (1.0f);
    // One second of silence lets the smoothers settle, then 0.1 s of noise excites the plate.
    rig.runSilence (48000);
    rig.run (noise (2, 4800, 0.5, 9));

    const auto energy = [] (const juce::AudioBuffer<double>& b)
    { return b.getRMSLevel (0, 0, b.getNumSamples()) + b.getRMSLevel (1, 0, b.getNumSamples()); };

    const double ringing = energy (rig.runSilence (4800));
    rig.module->flushModule();
    // 33600 samples are 0.7 s. The 4800 measured next end at 38400 samples, 0.8 s, exactly where
    // the restore is due, so the whole window is still muted.
    rig.runSilence (33600);
    EXPECT_LT (energy (rig.runSilence (4800)), ringing * 1e-2);

    rig.runSilence (48000);
    rig.run (noise (2, 4800, 0.5, 10));
    // A fresh burst, sent well after the restore, must ring at more than a tenth of the level
    // before the flush.
    EXPECT_GT (energy (rig.runSilence (4800)), ringing * 0.1);
}

TEST (ReverbModule, InputThatIsNotFiniteDoesNotSilenceTheReverbForGood)
{
    // Run with the ducker off and on, since the ducker's detector also sees the bad samples.
    for (const int ducker : { 0, 1 })
    {
        SCOPED_TRACE (ducker);
        ModuleRig rig (48000.0);
        rig.module->setMix (1.0f);
        rig.module->setDecay (0.9f);
        rig.module->setDuckerEnabled (ducker);

        auto poisoned = noise (2, blockSize, 0.5, 4);
        poisoned.setSample (0, 100, std::numeric_limits<double>::quiet_NaN());
        poisoned.setSample (1, 200, std::numeric_limits<double>::infinity());
        rig.run (poisoned);

        // One more block of clean noise before the measured second.
        rig.run (noise (2, blockSize, 0.5, 5));
        const auto after = rig.run (noise (2, 48000, 0.5, 6));
        EXPECT_TRUE (allFinite (after));
        EXPECT_GT (after.getRMSLevel (0, 0, after.getNumSamples()), 0.01);
        // The ducker's gain reduction must also recover, not just the audio.
        EXPECT_TRUE (std::isfinite (rig.module->getGainReduction()));
    }
}

// Every parameter at both ends of its range, one after the other and all together, at the
// supported rates: the output stays finite and no delay line reports a clamped length.
TEST (ReverbModule, ExtremeSettingsStayFiniteAtEveryRate)
{
    struct Setting
    {
        std::string name;
        std::function<void (K_745&, bool)> apply; // false: lowest, true: highest
    };

    const auto ducker = [] (K_745& m, bool high, int mode)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // Both channel compressors get the same extremes. update is called after the fields
            // are set.
            auto& c = (ch == 0 ? m.getDuckerLeft() : m.getDuckerRight());
            c.threshold = high ? 0.0 : -50.0;
            c.ratio = high ? 20.0 : 1.0;
            c.release = high ? 1000.0 : 1.0;
            c.attack = 70.0;
            c.knee = 2.0;
            c.mode = mode;
            c.update();
        }
        m.setDuckerEnabled (1);
    };

    const std::vector<Setting> settings {
        { "decay", [] (K_745& m, bool h) { m.setDecay (h ? 1.0f : 0.0f); } },
        { "diffusion", [] (K_745& m, bool h) { m.setDiffusion (h ? 100.0f : 0.0f, h ? 100.0f : 0.0f); } },
        { "plate size", [] (K_745& m, bool h) { m.setPlateSize (h ? 2 : 0); } },
        { "damping", [] (K_745& m, bool h) { m.setDamping (h ? 15000.0f : 5.0f); } },
        { "pre-delay", [] (K_745& m, bool h) { m.setPreDelay (h ? 6000.0f : 0.0f); } },
        { "high-pass", [] (K_745& m, bool h) { m.setHighPassCutoff (h ? 1000.0f : 10.0f); } },
        { "low-pass", [] (K_745& m, bool h) { m.setLowPassCutoff (h ? 10000.0f : 1000.0f); } },
        { "mix", [] (K_745& m, bool h) { m.setMix (h ? 1.0f : 0.0f); } },
        { "mixing rule", [] (K_745& m, bool h) { m.setMixingRule (h ? 6 : 0); } },
        { "saturation", [] (K_745& m, bool h) { m.setSaturation (h ? 1.0f : 0.0f); } },
        { "input trim", [] (K_745& m, bool h) { m.setInputGain (h ? 1.9952623f : 0.50118723f); } },
        { "output trim", [] (K_745& m, bool h) { m.setOutputGain (h ? 1.9952623f : 0.50118723f); } },
        { "ducker duck", [ducker] (K_745& m, bool h) { ducker (m, h, 0); } },
        { "ducker kcud", [ducker] (K_745& m, bool h) { ducker (m, h, 1); } },
        { "ducker gate", [ducker] (K_745& m, bool h) { ducker (m, h, 2); } },
        { "oversampling", [] (K_745& m, bool h) { m.getOversampling().setEnabled (h); } },
    };

    // Before each case every parameter is set back to these values, so one extreme does not carry
    // into the next. Only the parameters are reset: the module's lines keep what earlier cases
    // left in them.
    const auto defaults = [] (K_745& m)
    {
        m.setDecay (0.0412f);
        m.setDiffusion (70.0f, 50.0f);
        m.setPlateSize (0);
        m.setDamping (4000.0f);
        m.setPreDelay (0.0f);
        m.setHighPassCutoff (40.0f);
        m.setLowPassCutoff (9970.0f);
        m.setMix (0.5f);
        m.setMixingRule (0);
        m.setSaturation (0.0f);
        m.setInputGain (1.0f);
        m.setOutputGain (1.0f);
        m.setDuckerEnabled (0);
        m.getOversampling().setEnabled (false);
    };

    struct CapturedStandardError
    {
        // std::cerr is sent into text for the rest of the test and restored by the destructor. Any
        // output written to it fails the final check.
        CapturedStandardError() : previous (std::cerr.rdbuf (text.rdbuf())) {}
        ~CapturedStandardError() { std::cerr.rdbuf (previous); }
        std::ostringstream text;
        std::streambuf* previous;
    } captured;

    // Increased by every check, so each one feeds new noise.
    juce::int64 seed = 100;

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        ModuleRig rig (rate);
        auto& module = *rig.module;
        const int length = (int) (rate * 0.05);

        const auto check = [&] (const std::string& what)
        {
            auto input = noise (2, length, 1.0, ++seed);
            // The first samples are forced to full scale, +1 on the left and -1 on the right.
            input.setSample (0, 0, 1.0);
            input.setSample (1, 0, -1.0);
            // An ASSERT inside this lambda only leaves the lambda. The failure is recorded, but
            // the loops go on.
            ASSERT_TRUE (allFinite (rig.run (input))) << what;
            ASSERT_TRUE (allFinite (rig.runSilence (length))) << what;
        };

        for (const auto& setting : settings)
        {
            for (const bool high : { false, true })
            {
                defaults (module);
                setting.apply (module, high);
                check (setting.name + (high ? " highest" : " lowest"));
            }
        }

        for (const bool high : { false, true })
        {
            defaults (module);
            // The duck and kcud entries are skipped. The gate entry still sets both compressors,
            // so the ducker ends in mode 2 either way.
            for (const auto& setting : settings)
                if (setting.name != "ducker duck" && setting.name != "ducker kcud")
                    setting.apply (module, high);

            // Long enough for the largest plate's tail to build up at full decay.
            for (int i = 0; i < 6; ++i)
                check (high ? "all highest" : "all lowest");
        }
    }

    // Compares the text captured from std::cerr with an empty string.
    EXPECT_EQ (captured.text.str(), "");
}
