#include <gtest/gtest.h>

#include "dsp/delay/K_742.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Signal = std::vector<std::vector<double>>; // [channel][sample]

Signal silence (int channels, int length)
{
    return Signal ((std::size_t) channels, std::vector<double> ((std::size_t) length, 0.0));
}

Signal impulses (int channels, int length, int at, std::initializer_list<int> onChannels)
{
    auto s = silence (channels, length);
    for (int ch : onChannels)
        s[(std::size_t) ch][(std::size_t) at] = 1.0;
    return s;
}

Signal noise (int channels, int length, double level, std::uint32_t seed)
{
    auto s = silence (channels, length);
    std::uint32_t state = seed;
    for (auto& channel : s)
        for (auto& x : channel)
        {
            state = state * 1664525u + 1013904223u;
            x = level * ((double) (state >> 8) / 8388608.0 - 1.0);
        }
    return s;
}

long firstNonZero (const std::vector<double>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0)
            return (long) i;
    return -1;
}

double energy (const std::vector<double>& v, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t i = from; i < std::min (to, v.size()); ++i)
        e += v[i] * v[i];
    return e;
}

// A module as the processor drives it: advanceMix, advanceFlush, then process, once per host
// block.
struct Rig
{
    Rig (double rate, int blockSize, int specChannels)
        : rate (rate), blockSize (blockSize)
    {
        context.showWarnings (false);
        context.fixRandomSeed (3);
        context.setSampleRate (rate);
        module = std::make_unique<K_742> (&context);
        spec = { rate, (juce::uint32) blockSize, (juce::uint32) specChannels };
    }

    // Noise off, no modulation, texture and regeneration 0, unity trims, mix 1: the module is a
    // plain delay of the band-filtered input.
    static void quietSettings (K_742& m, float delaySeconds)
    {
        m.setNoiseEnabled (false);
        m.setModDepth (0.0f);
        m.setBbdAmount (0.0f);
        m.setRegen (0.0f);
        m.setOffsets (0.0f, 0.0f);
        m.setDelayTimes (delaySeconds, delaySeconds);
    }

    // The settings are applied before and again after prepare, as the processor re-applies every
    // parameter after preparing (setters that convert seconds to samples use the prepared rate).
    void prepare (const std::function<void (K_742&)>& settings = {})
    {
        if (settings)
            settings (*module);
        module->prepare (spec);
        if (settings)
            settings (*module);
    }

    Signal render (const Signal& input, int hostBlock = 0)
    {
        const int channels = (int) input.size();
        const int length = channels > 0 ? (int) input[0].size() : 0;
        const int step = hostBlock > 0 ? hostBlock : blockSize;
        Signal out = input;
        juce::AudioBuffer<double> buffer (channels, step);

        for (int start = 0; start < length; start += step)
        {
            const int n = std::min (step, length - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, input[(std::size_t) ch][(std::size_t) (start + i)]);

            module->advanceMix (n);
            module->advanceFlush (n);
            module->process (buffer);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    out[(std::size_t) ch][(std::size_t) (start + i)] = buffer.getSample (ch, i);
        }
        return out;
    }

    void settle (int channels, double seconds = 3.0)
    {
        render (silence (channels, (int) (seconds * rate)));
    }

    double rate;
    int blockSize;
    juce::dsp::ProcessSpec spec {};
    DSPContext context;
    std::unique_ptr<K_742> module;
};

constexpr double fs = 48000.0;
constexpr long d = 6000; // 0.125 s at 48 kHz, a whole number of samples
} // namespace

TEST (DelayModuleTiming, EchoRoutingOffsetsAndPingPong)
{
    // Impulses at sample 0; expected onsets per output channel (-1: stays silent). Every path
    // passes an offset line of at least one sample, then the bucket-brigade line (d samples);
    // with ping-pong the right output passes the ping-pong line (another d) as well.
    struct Case
    {
        const char* name;
        bool pingPong, monoSum;
        float offsetLeft, offsetRight;
        std::initializer_list<int> impulseOn;
        long leftOnset, rightOnset;
    };
    const Case cases[] = {
        { "plain stereo", false, false, 0.0f, 0.0f, { 0, 1 }, d + 1, d + 1 },
        { "plain, left only", false, false, 0.0f, 0.0f, { 0 }, d + 1, -1 },
        { "L|R, left in", true, false, 0.0f, 0.0f, { 0 }, d + 1, -1 },
        { "L|R, right in", true, false, 0.0f, 0.0f, { 1 }, -1, 2 * d + 1 },
        { "L+R, left in", true, true, 0.0f, 0.0f, { 0 }, d + 1, 2 * d + 1 },
        { "L+R, right in", true, true, 0.0f, 0.0f, { 1 }, d + 1, 2 * d + 1 },
        { "offsets", false, false, 0.0625f, 0.03125f, { 0, 1 }, d + 3000, d + 1500 },
        { "offsets at least one sample", false, false, -1.0f, 0.0f, { 0, 1 }, d + 1, d + 1 },
        { "offsets at most one second", false, false, 2.0f, 5.0f, { 0, 1 }, d + 48000, d + 48000 },
    };

    for (const auto& c : cases)
    {
        Rig rig (fs, 512, 2);
        rig.prepare ([&] (K_742& m) {
            Rig::quietSettings (m, 0.125f);
            m.setPingPong (c.pingPong);
            m.setMonoSum (c.monoSum);
            m.setOffsets (c.offsetLeft, c.offsetRight);
        });
        rig.settle (2);

        const auto out = rig.render (impulses (2, (int) (3 * d + 48000), 0, c.impulseOn));
        EXPECT_EQ (firstNonZero (out[0]), c.leftOnset) << c.name;
        EXPECT_EQ (firstNonZero (out[1]), c.rightOnset) << c.name;

        if (c.monoSum)
        {
            // Both lines carry (L + R) / 2, so the right output is the left one, d samples later
            // (up to the band filters' flushing of tiny states at block ends).
            double largestDifference = 0.0;
            for (std::size_t i = 0; i + (std::size_t) d < out[0].size(); ++i)
                largestDifference = std::max (largestDifference, std::abs (out[1][i + (std::size_t) d] - out[0][i]));
            EXPECT_LT (largestDifference, 1.0e-7) << c.name;
        }
    }
}

TEST (DelayModuleTiming, MonoBusRunsTheLeftLineOnly)
{
    // With one channel there is nothing to sum or to send through the ping-pong line: "L+R"
    // renders exactly as ping-pong off, whether the module was prepared for one channel or two.
    for (int specChannels : { 1, 2 })
    {
        Signal rendered[2];
        for (bool pingPong : { false, true })
        {
            Rig rig (fs, 512, specChannels);
            rig.prepare ([&] (K_742& m) {
                Rig::quietSettings (m, 0.125f);
                m.setPingPong (pingPong);
                m.setMonoSum (pingPong);
            });
            rig.settle (1);
            rendered[pingPong ? 1 : 0] = rig.render (impulses (1, (int) (2 * d + 2000), 0, { 0 }));
        }

        EXPECT_EQ (firstNonZero (rendered[1][0]), d + 1) << specChannels;
        EXPECT_EQ (rendered[0], rendered[1]) << specChannels;
    }
}

TEST (DelayModuleTiming, NonFiniteDelayTimesKeepThePreviousOnes)
{
    Rig rig (fs, 512, 2);
    rig.prepare ([] (K_742& m) {
        Rig::quietSettings (m, 0.125f);
        m.setPingPong (true);
    });
    rig.module->setDelayTimes (std::nanf (""), std::numeric_limits<float>::infinity());
    rig.settle (2);

    const auto out = rig.render (impulses (2, (int) (2 * d + 100), 0, { 1 }));
    EXPECT_EQ (firstNonZero (out[1]), 2 * d + 1);
}

TEST (DelayModuleMix, MixZeroPassesTheInputBitForBit)
{
    // Everything else busy; once the mix ramp and the mixer's own smoothing have finished, every
    // mixing law leaves the input exactly as it came, delayed only by the oversampling latency.
    for (int rule = 0; rule < 7; ++rule)
        for (bool oversampled : { false, true })
        {
            Rig rig (fs, 256, 2);
            auto& m = *rig.module;
            rig.prepare ([&] (K_742& k) {
                k.setDelayTimes (0.01f, 0.02f);
                k.setRegen (0.8f);
                k.setBbdAmount (0.5f);
                k.setNoiseEnabled (true);
                k.setNoiseLevel (-10.0f);
                k.setSaturation (0.7f);
                k.setInputGain (2.0f);
                k.setOutputGain (0.5f);
                k.setPhaseFlip (true);
                k.setDuckerEnabled (1);
                k.setMixingRule (rule);
                k.getOversampling().setEnabled (oversampled);
                k.setMix (0.0f);
            });

            const auto in = noise (2, 24000, 0.5, 77 + (std::uint32_t) rule);
            const auto out = rig.render (in);
            const auto latency = (std::size_t) m.getOversampling().getLatency();
            EXPECT_EQ (latency > 0, oversampled);

            bool same = true;
            for (std::size_t ch = 0; ch < 2; ++ch)
                for (std::size_t i = 12000; i < in[ch].size(); ++i)
                    same = same && out[ch][i] == in[ch][i - latency];
            EXPECT_TRUE (same) << "rule " << rule << " oversampled " << oversampled;
        }
}

TEST (DelayModuleMix, PolarityFlipsTheWetSignalOnly)
{
    // At mix 1 the output is all wet: flipping negates it exactly.
    Signal rendered[2];
    for (bool flip : { false, true })
    {
        Rig rig (fs, 512, 2);
        rig.prepare ([&] (K_742& m) {
            m.setDelayTimes (0.01f, 0.01f);
            m.setPhaseFlip (flip);
        });
        rendered[flip ? 1 : 0] = rig.render (noise (2, 9600, 0.5, 9));
    }

    bool negated = true;
    double wetEnergy = 0.0;
    for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < rendered[0][ch].size(); ++i)
        {
            negated = negated && rendered[1][ch][i] == -rendered[0][ch][i];
            wetEnergy += rendered[0][ch][i] * rendered[0][ch][i];
        }
    EXPECT_TRUE (negated);
    EXPECT_GT (wetEnergy, 0.0);
}

TEST (DelayModuleFlush, StepsAfterTheAudioProcessed)
{
    Rig rig (fs, 512, 2);
    auto& m = *rig.module;
    rig.prepare();
    // Audio processed since the last call, then the step due after it.
    const auto process = [&m] (double ms)
    {
        m.advanceFlush ((int) std::lround (ms * fs / 1000.0));
        m.advanceFlush (0);
    };
    const auto& line = m.getLeftLine();
    const auto expectMuted = [&] (const char* when)
    {
        EXPECT_EQ (line.getBbdAmount(), 0.0) << when;
        EXPECT_EQ (line.getFeedback(), 0.0) << when;
        EXPECT_EQ (line.getShaperDrive(), 0.0f) << when;
    };
    const auto expectRestored = [&] (double texture, double feedback, const char* when)
    {
        EXPECT_EQ (line.getBbdAmount(), texture) << when;
        EXPECT_EQ (line.getFeedback(), feedback) << when;
        EXPECT_EQ (line.getShaperDrive(), 1.0f) << when;
    };

    m.setRegen (0.6f);
    m.setBbdAmount (0.3f);

    m.flushModule();
    expectMuted ("at once");

    // A parameter change between the steps reaches the lines; the 600 ms step mutes them again.
    m.setBbdAmount (0.5f);
    process (599.0);
    EXPECT_EQ (line.getBbdAmount(), 0.5);
    process (1.0);
    expectMuted ("after 600 ms");

    process (599.0);
    expectMuted ("before 1200 ms");
    process (1.0);
    expectRestored (0.5, 0.25 * 0.6f, "after 1200 ms");
    EXPECT_EQ (m.getRightLine().getFeedback(), 0.25 * 0.6f);

    // Nothing more happens afterwards.
    m.setBbdAmount (0.2f);
    process (4000.0);
    EXPECT_EQ (line.getBbdAmount(), (double) 0.2f);

    // A second flush while a sequence runs restarts it from its own time.
    m.flushModule();
    process (500.0);
    m.flushModule();
    m.setBbdAmount (0.4f);
    process (550.0); // 600 ms after the first flush, 550 after the second
    EXPECT_EQ (line.getBbdAmount(), (double) 0.4f);
    process (50.0);
    expectMuted ("600 ms after the second flush");
    process (550.0);
    expectMuted ("1200 ms after the first flush");
    process (50.0);
    expectRestored ((double) 0.4f, 0.25 * 0.6f, "1200 ms after the second flush");

    // Blocks of any length count alike: the restore comes with the block that starts once
    // 1200 ms have been processed.
    for (const int block : { 1, 37, 4096 })
    {
        m.flushModule();
        long processed = 0;
        while (line.getShaperDrive() == 0.0f)
        {
            m.advanceFlush (block);
            processed += block;
        }
        const long due = (long) (1.2 * fs);
        EXPECT_GE (processed - block, due) << block;
        EXPECT_LT (processed - block, due + block) << block;
    }
}

TEST (DelayModuleFlush, RestoreWithoutSettingsSinceConstructionGivesZeroFeedbackAndTexture)
{
    Rig rig (fs, 512, 2);
    rig.module->flushModule();
    rig.module->timerCallback (K_742::repeatMuteTimerId);
    rig.module->timerCallback (K_742::restoreTimerId);
    EXPECT_EQ (rig.module->getLeftLine().getBbdAmount(), 0.0);
    EXPECT_EQ (rig.module->getLeftLine().getFeedback(), 0.0);
    EXPECT_EQ (rig.module->getLeftLine().getShaperDrive(), 1.0f);
}

TEST (DelayModuleFlush, ClearsTheOffsetAndPingPongLinesBeforeTheyRunAgain)
{
    // A burst still inside the one-second offset lines, or inside the ping-pong line, never comes
    // out once a flush has cleared them; without the flush it does.
    struct Case { const char* name; bool pingPong; float offset; int burstChannel; long flushAt, windowFrom; };
    const Case cases[] = {
        { "offset lines", false, 2.0f, 0, 24000, 48000 },
        { "ping-pong line", true, 0.0f, 1, d + 3000, 2 * d },
    };

    for (const auto& c : cases)
    {
        double windowEnergy[2] {};
        for (bool flush : { false, true })
        {
            Rig rig (fs, 512, 2);
            rig.prepare ([&] (K_742& m) {
                Rig::quietSettings (m, 0.125f);
                m.setPingPong (c.pingPong);
                m.setOffsets (c.offset, c.offset);
            });
            rig.settle (2);

            auto input = silence (2, (int) (3 * d + 48000));
            for (int i = 0; i < 480; ++i)
                input[(std::size_t) c.burstChannel][(std::size_t) i] = std::sin (0.05 * i);

            const auto first = rig.render (Signal { std::vector<double> (input[0].begin(), input[0].begin() + c.flushAt),
                                                    std::vector<double> (input[1].begin(), input[1].begin() + c.flushAt) });
            if (flush)
                rig.module->flushModule();
            const auto rest = rig.render (Signal { std::vector<double> (input[0].begin() + c.flushAt, input[0].end()),
                                                   std::vector<double> (input[1].begin() + c.flushAt, input[1].end()) });

            const auto& channel = rest[(std::size_t) c.burstChannel];
            windowEnergy[flush ? 1 : 0] = energy (channel, (std::size_t) (c.windowFrom - c.flushAt), channel.size());
        }

        EXPECT_GT (windowEnergy[0], 1.0) << c.name;
        EXPECT_LT (windowEnergy[1], 1.0e-9 * windowEnergy[0]) << c.name;
    }
}

TEST (DelayModuleBandFilters, CutoffsAreDesignedBelowNyquistInPlace)
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<double>;
    struct Case { double rate; float lowPass, highPass; double expectedLow, expectedHigh; };
    const Case cases[] = {
        { 44100.0, 8000.0f, 1000.0f, 8000.0, 1000.0 },
        { 44100.0, 20000.0f, 5.0f, 0.45 * 44100.0, 5.0 },   // the neutral 20 kHz just below Nyquist
        { 32000.0, 20000.0f, 10025.0f, 0.45 * 32000.0, 10025.0 },
        { 22050.0, 10975.0f, 10025.0f, 0.45 * 22050.0, 0.45 * 22050.0 },
    };

    for (const auto& c : cases)
    {
        Rig rig (c.rate, 512, 2);
        const auto* lowSet = &rig.module->getLowPassCoefficients();
        EXPECT_EQ (lowSet->getFilterOrder(), 2u); // valid before the first block

        rig.prepare ([&] (K_742& m) {
            m.setLowPassCutoff (c.lowPass);
            m.setHighPassCutoff (c.highPass);
        });
        const double* lowValues = lowSet->coefficients.begin();
        const auto out = rig.render (noise (2, 512 * 300, 0.5, 4));

        // The cutoff glides settle on the designs of the limited cutoffs, written into the same
        // coefficient sets.
        const auto low = Designs::makeLowPass (c.rate, c.expectedLow);
        const auto high = Designs::makeHighPass (c.rate, c.expectedHigh);
        const auto& lowNow = rig.module->getLowPassCoefficients();
        const auto& highNow = rig.module->getHighPassCoefficients();
        EXPECT_EQ (&lowNow, lowSet);
        EXPECT_EQ (lowNow.coefficients.begin(), lowValues);

        const double expectedLowValues[] = { low[0], low[1], low[2], low[4], low[5] };
        const double expectedHighValues[] = { high[0], high[1], high[2], high[4], high[5] };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (lowNow.coefficients[i], expectedLowValues[i]) << c.rate << " low " << i;
            EXPECT_EQ (highNow.coefficients[i], expectedHighValues[i]) << c.rate << " high " << i;
        }

        bool finite = true;
        for (const auto& channel : out)
            for (double x : channel)
                finite = finite && std::isfinite (x);
        EXPECT_TRUE (finite) << c.rate;
    }
}

TEST (DelayModuleChannels, ExtraChannelsPassAndEmptyLayoutsAreSafe)
{
    // Three channels on a stereo spec: the third is untouched, the first two are processed as in
    // a stereo buffer.
    {
        const auto in = noise (3, 4096, 0.5, 21);
        Rig stereo (fs, 512, 2), wide (fs, 512, 2);
        for (auto* rig : { &stereo, &wide })
            rig->prepare ([] (K_742& m) {
                m.setDelayTimes (0.01f, 0.015f);
                m.setPingPong (true);
                m.setMonoSum (true);
                m.setDuckerEnabled (1);
            });
        const auto two = stereo.render (Signal { in[0], in[1] });
        const auto three = wide.render (in);
        EXPECT_EQ (three[2], in[2]);
        EXPECT_EQ (three[0], two[0]);
        EXPECT_EQ (three[1], two[1]);
    }

    // Prepared for no channels: nothing is processed and nothing is indexed.
    {
        Rig rig (fs, 512, 0);
        rig.prepare();
        const auto in = noise (2, 2048, 0.5, 22);
        EXPECT_EQ (rig.render (in), in);
    }
}

TEST (DelayModuleBlocks, LongHostBlocksAreProcessedInPreparedPieces)
{
    const auto in = noise (2, 256 * 40, 0.5, 31);
    Signal rendered[2];
    for (int hostBlock : { 256, 1024 })
    {
        Rig rig (fs, 256, 2);
        rig.prepare ([] (K_742& m) { m.setDelayTimes (0.01f, 0.012f); });
        rendered[hostBlock == 256 ? 0 : 1] = rig.render (in, hostBlock);
    }
    EXPECT_EQ (rendered[0], rendered[1]);
}

TEST (DelayModuleDucker, ReportsGainReductionWhileOn)
{
    for (int on : { 0, 1 })
    {
        Rig rig (fs, 512, 2);
        auto& m = *rig.module;
        for (auto* ducker : { &m.getDuckerLeft(), &m.getDuckerRight() })
        {
            ducker->threshold = -40.0;
            ducker->ratio = 10.0;
            ducker->mode = DuckCompressor::duck;
            ducker->update();
        }
        rig.prepare ([&] (K_742& k) {
            k.setDuckerEnabled (on);
            k.setDelayTimes (0.005f, 0.005f);
        });
        rig.render (noise (2, 24000, 0.5, 5));

        if (on != 0)
            EXPECT_GT (m.getGainReduction(), 3.0);
        else
            EXPECT_EQ (m.getGainReduction(), 0.0);
    }
}

TEST (DelayModuleStability, FiniteAtParameterExtremesRatesAndBlockSizes)
{
    // Settings at the ends of every parameter's range as the dispatch converts them.
    const std::function<void (K_742&)> settings[] = {
        [] (K_742& m) { // every control at its minimum
            m.setDelayTimes (0.00083f, 0.00083f); m.setOffsets (0.0f, 0.0f); m.setRegen (0.0f);
            m.setBbdAmount (0.0f); m.setModRate (0.0f); m.setModDepth (0.0f); m.setNoiseEnabled (false);
            m.setNoiseLevel (-50.0f); m.setLowPassCutoff (1000.0f); m.setHighPassCutoff (5.0f); m.setMix (0.0f);
            m.setSaturation (0.0f); m.setInputGain (0.5f); m.setOutputGain (0.5f); m.setMixingRule (0);
        },
        [] (K_742& m) { // every control at its maximum
            m.setDelayTimes (18.0f, 18.0f); m.setOffsets (3.6f, 3.6f); m.setRegen (1.0f); m.setBbdAmount (1.0f);
            m.setModRate (200.0f); m.setModDepth (1.0f); m.setNoiseEnabled (true); m.setNoiseLevel (-10.0f);
            m.setLowPassCutoff (10975.0f); m.setHighPassCutoff (10025.0f); m.setMix (1.0f); m.setSaturation (1.0f);
            m.setInputGain (2.0f); m.setOutputGain (2.0f); m.setMixingRule (6); m.setPingPong (true);
            m.setMonoSum (true); m.setPhaseFlip (true); m.setDuckerEnabled (1); m.getOversampling().setEnabled (true);
            for (auto* c : { &m.getDuckerLeft(), &m.getDuckerRight() })
            { c->threshold = -60.0; c->ratio = 20.0; c->knee = 2.0; c->attack = 70.0; c->mode = DuckCompressor::gate; c->update(); }
        },
        [] (K_742& m) { // the loop at its most unstable: shortest delay, full regeneration, no texture
            m.setDelayTimes (0.00083f, 0.00083f); m.setRegen (1.0f); m.setBbdAmount (0.0f); m.setNoiseEnabled (true);
            m.setNoiseLevel (-10.0f); m.setModDepth (0.0f); m.setLowPassCutoff (20000.0f); m.setHighPassCutoff (5.0f);
            m.setMix (1.0f); m.setInputGain (2.0f); m.setOutputGain (2.0f); m.setPingPong (true); m.setMonoSum (false);
            m.setDuckerEnabled (1);
        },
        [] (K_742& m) { // fastest, deepest modulation of a short delay
            m.setDelayTimes (0.00083f, 0.02f); m.setModRate (200.0f); m.setModDepth (1.0f); m.setRegen (1.0f);
            m.setBbdAmount (0.05f); m.setMix (0.5f); m.setMixingRule (3); m.getOversampling().setEnabled (true);
            m.setSaturation (0.5f);
        },
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (std::size_t set = 0; set < std::size (settings); ++set)
        {
            // One module per rate and setting, prepared again for each block size as a host
            // would (the state carries over, which only makes the run longer).
            Rig rig (rate, 1, 2);
            for (int block : { 1, 37, 512, 4096 })
            {
                rig.blockSize = block;
                rig.spec.maximumBlockSize = (juce::uint32) block;
                rig.prepare (settings[set]);

                // Shorter runs for the slow tiny blocks; long enough for a runaway loop to overflow.
                const int length = (int) (rate * (block == 1 ? 0.25 : 1.0));
                auto in = noise (2, length, 1.0, 8);
                for (int i = length / 10; i < length; ++i)
                    in[0][(std::size_t) i] = in[1][(std::size_t) i] = std::sin (2.0 * juce::MathConstants<double>::pi * 2000.0 * i / rate);

                const auto out = rig.render (in);
                bool finite = std::isfinite (rig.module->getGainReduction());
                for (const auto& channel : out)
                    for (double x : channel)
                        finite = finite && std::isfinite (x);
                EXPECT_TRUE (finite) << "rate " << rate << " block " << block << " set " << set;
            }
        }
}

TEST (DelayModuleStability, RecoversFromANonFiniteInputBlock)
{
    Rig rig (fs, 512, 2);
    rig.prepare ([] (K_742& m) {
        m.setDelayTimes (0.01f, 0.01f);
        m.setRegen (0.9f);
        m.setBbdAmount (0.3f);
        m.setNoiseEnabled (true);
        m.setMix (0.5f);
        m.setDuckerEnabled (1);
        for (auto* ducker : { &m.getDuckerLeft(), &m.getDuckerRight() })
        {
            ducker->threshold = -30.0;
            ducker->ratio = 4.0;
            ducker->mode = DuckCompressor::duck;
            ducker->update();
        }
    });
    rig.render (noise (2, 4800, 0.5, 1));

    auto bad = noise (2, 512, 0.5, 2);
    bad[0][100] = std::numeric_limits<double>::quiet_NaN();
    bad[1][200] = std::numeric_limits<double>::infinity();
    rig.render (bad);

    // The NaN leaves the one-sample offset lines within a block; after that every state that
    // could hold it has been cleared: the lines sound again and the ducker ducks again (an
    // envelope stuck at NaN reads as silence and lets everything through).
    rig.render (noise (2, 2048, 0.5, 3));
    const auto in = noise (2, 48000, 0.5, 4);
    const auto out = rig.render (in);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        bool finite = true;
        double wet = 0.0;
        for (std::size_t i = 0; i < in[ch].size(); ++i)
        {
            finite = finite && std::isfinite (out[ch][i]);
            wet += (out[ch][i] - 0.5 * in[ch][i]) * (out[ch][i] - 0.5 * in[ch][i]);
        }
        EXPECT_TRUE (finite) << ch;
        EXPECT_GT (wet, 0.01) << ch;
    }
    EXPECT_GT (rig.module->getGainReduction(), 3.0);
    EXPECT_TRUE (rig.module->getLeftLine().hasFiniteState());
    EXPECT_TRUE (rig.module->getRightLine().hasFiniteState());
}
