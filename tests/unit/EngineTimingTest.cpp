// The engine in time, as a musician hears it: echoes at their set time from the first block, glides
// that last as long at every rate and block size, and latency switches that never leave a hole of
// silence in the dry signal or replay audio from long ago.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "tests/support/EngineScenarios.h"

using k746test::ProcessorFixture;

namespace
{
struct HostSetting
{
    double rate;
    int blockSize;
};

juce::String describe (const HostSetting& s)
{
    return juce::String (s.rate) + " Hz, blocks of " + juce::String (s.blockSize);
}

// The settings from the musician's reports, and the reference the glides keep.
const HostSetting hostSettings[] { { 44100.0, 32 }, { 48000.0, 64 }, { 22050.0, 512 }, { 48000.0, 512 }, { 96000.0, 4096 } };

// One clean echo of the delay module alone: no regeneration, noise, modulation or texture. The
// clock keeps its defaults (120 BPM, 1/4, no rhythm: 500 ms), so a new instance learns its delay
// time only from what prepareToPlay sends, as in a host that restores a default state.
void delayAlone (ProcessorFixture& f)
{
    f.set (ParamIds::revPower, 0.0f);
    f.set (ParamIds::bbdPower, 1.0f);
    f.set (ParamIds::bbdMix, 100.0f);
    f.set (ParamIds::mix, 100.0f);
    f.set (ParamIds::regen, 0.0f);
    f.set (ParamIds::noiseSwitch, 0.0f);
    f.set (ParamIds::modDepth, 0.0f);
    f.set (ParamIds::texture, 0.0f);
}

// Where an echo lands: its first sample at a tenth of its peak. The bucket-brigade line band-limits
// the echo, so the peak itself follows a few samples later, more at low rates.
double arrivalMilliseconds (const juce::AudioBuffer<float>& b, int channel, double rate)
{
    const float peak = std::abs (b.getSample (channel, k746test::peakIndex (b, channel)));
    int i = 0;
    while (i < b.getNumSamples() && std::abs (b.getSample (channel, i)) < 0.1f * peak)
        ++i;
    return 1000.0 * i / rate;
}

// Milliseconds after the first sample until the clock of the left line passes `level` (falling),
// read at the end of every block and interpolated between two blocks.
double crossingMilliseconds (ProcessorFixture& f, const HostSetting& s, double level)
{
    juce::AudioBuffer<float> block (2, s.blockSize);
    juce::MidiBuffer midi;
    double before = f->delayModule->getLeftLine().getClockTime();
    for (int done = 0; done < (int) (2.0 * s.rate); done += s.blockSize)
    {
        block.clear();
        f->processBlock (block, midi);
        const double after = f->delayModule->getLeftLine().getClockTime();
        if (after <= level && before > level)
        {
            const double fraction = (before - level) / (before - after);
            return 1000.0 * (done + fraction * s.blockSize) / s.rate;
        }
        before = after;
    }
    return -1.0;
}
} // namespace

TEST (EngineTiming, TheFirstEchoLandsAtItsSetTimeFromTheFirstBlock)
{
    struct Case
    {
        HostSetting host;
        float clockBpm;
        bool lockedToHost;
        std::optional<double> hostTempo;
        double expectedMs;
    };
    std::vector<Case> cases;
    for (const auto& s : hostSettings)
        cases.push_back ({ s, 120.0f, false, std::nullopt, 500.0 });
    // A host tempo read in the first block is where the delay starts, not a change to glide to.
    cases.push_back ({ { 44100.0, 64 }, 120.0f, true, 100.0, 600.0 });
    cases.push_back ({ { 96000.0, 4096 }, 120.0f, true, 150.0, 400.0 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.host) + (c.lockedToHost ? ", locked to the host" : ""));
        ProcessorFixture f;
        k746test::FixedTempoPlayHead head;
        head.bpm = c.hostTempo;
        f->setPlayHead (&head);
        delayAlone (f);
        f.set (ParamIds::clockRate, c.clockBpm);
        f.set (ParamIds::bbdLockToDaw, c.lockedToHost ? 1.0f : 0.0f);
        f.prepare (c.host.rate, c.host.blockSize);

        auto output = k746test::impulse (2, (int) (1.2 * c.host.rate), 0, 0.5f);
        f.process (output, c.host.blockSize);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_GT (std::abs (output.getSample (ch, k746test::peakIndex (output, ch))), 0.01f);
            EXPECT_NEAR (arrivalMilliseconds (output, ch, c.host.rate), c.expectedMs, 1.0) << "channel " << ch;
        }
        f->setPlayHead (nullptr);
    }
}

TEST (EngineTiming, APreparationAtAnotherRateAndBlockSizeStartsAtTheSettingsToo)
{
    ProcessorFixture f;
    delayAlone (f);
    f.set (ParamIds::clockRate, 120.0f);
    f.prepare (48000.0, 512);
    auto first = k746test::impulse (2, 48000, 0, 0.5f);
    f.process (first, 512);

    // Changed while the host is stopped, then prepared anew: the new time from the first block.
    f.set (ParamIds::clockRate, 240.0f);
    f->releaseResources();
    f.prepare (22050.0, 64);
    auto second = k746test::impulse (2, 22050, 0, 0.5f);
    // What still rings from the first run is long gone: regeneration is 0 and the echo was at 0.5 s.
    f.process (second, 64);
    EXPECT_NEAR (arrivalMilliseconds (second, 0, 22050.0), 250.0, 1.0);
}

// A state that a host restores once it has prepared (a project or a preset loaded at once, or
// after a new block size) is where the engine starts, as a state restored before preparing is:
// the first echo of a 1/8 note comes at 250 ms without gliding there from the defaults' 500 ms.
TEST (EngineTiming, AStateRestoredAfterPreparingEchoesOnTimeFromTheFirstBlock)
{
    struct Case
    {
        const char* name;
        bool lockedToHost;
        bool preparedTwice; // played at the defaults, then prepared for another block size
    };
    const Case cases[] { { "free clock", false, false },
                         { "locked to the host tempo", true, false },
                         { "free clock, after a new block size", false, true },
                         { "locked to the host tempo, after a new block size", true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        k746test::FixedTempoPlayHead head;
        head.bpm = 120.0;

        juce::MemoryBlock state;
        {
            ProcessorFixture source;
            delayAlone (source);
            source.set (ParamIds::clockRate, 120.0f);
            source.set (ParamIds::bbdLockToDaw, c.lockedToHost ? 1.0f : 0.0f);
            source.set (ParamIds::bbdSubDiv, 3.0f); // 1/8
            source->getStateInformation (state);
        }

        ProcessorFixture f;
        f->setPlayHead (&head);
        f.prepare (48000.0, 256);
        if (c.preparedTwice)
        {
            auto played = k746test::impulse (2, 24000, 0, 0.5f);
            f.process (played, 256);
            f.prepare (48000.0, 1024);
        }
        f->setStateInformation (state.getData(), (int) state.getSize());

        const int blockSize = c.preparedTwice ? 1024 : 256;
        auto output = k746test::impulse (2, 24000, 0, 0.5f);
        f.process (output, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (arrivalMilliseconds (output, ch, 48000.0), 250.0, 1.0) << "channel " << ch;
        f->setPlayHead (nullptr);
    }
}

// A new sample rate starts from silence: nothing recorded at the old rate plays at the new one
// (shifted in pitch and early). The same rate with another block size plays on.
TEST (EngineTiming, ANewSampleRateStartsSilentAndAnotherBlockSizePlaysOn)
{
    {
        SCOPED_TRACE ("96 kHz, then 48 kHz");
        ProcessorFixture f;
        delayAlone (f);
        f.set (ParamIds::regen, 6.0f);
        f.set (ParamIds::revPower, 1.0f);
        f.set (ParamIds::decay, 8.0f);
        f.set (ParamIds::revMix, 50.0f);
        f.prepare (96000.0, 512);
        auto before = k746test::sine (2, 28800, 96000.0, 440.0, 0.5f);
        f.process (before, 512);

        f.prepare (48000.0, 512);
        juce::AudioBuffer<float> after (2, 48000);
        after.clear();
        f.process (after, 512);
        EXPECT_EQ (after.getMagnitude (0, after.getNumSamples()), 0.0f);

        // Then the new echoes, on time.
        delayAlone (f);
        auto output = k746test::impulse (2, 36000, 0, 0.5f);
        f.process (output, 512);
        EXPECT_NEAR (arrivalMilliseconds (output, 0, 48000.0), 500.0, 1.0);
    }
    {
        SCOPED_TRACE ("48 kHz in blocks of 512, then of 64");
        ProcessorFixture f;
        delayAlone (f);
        f.prepare (48000.0, 512);
        auto output = k746test::impulse (2, 36000, 0, 0.5f);
        juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, 14336);
        f.process (first, 512);
        f.prepare (48000.0, 64);
        juce::AudioBuffer<float> rest (output.getArrayOfWritePointers(), 2, 14336, 36000 - 14336);
        f.process (rest, 64);
        EXPECT_NEAR (arrivalMilliseconds (output, 0, 48000.0), 500.0, 1.0);
    }
}

TEST (EngineTiming, ADelayTimeChangeGlidesForTheSameTimeAtEveryRateAndBlockSize)
{
    // From 500 ms to 250 ms: the time at which the clock is halfway, and nearly there.
    struct Point
    {
        double level;
        double referenceMs = -1.0;
    };
    Point points[] { { 0.375 }, { 0.26 } };

    for (const bool reference : { true, false })
    {
        for (const auto& s : hostSettings)
        {
            const bool isReference = s.rate == 48000.0 && s.blockSize == 512;
            if (reference != isReference)
                continue;
            SCOPED_TRACE (describe (s));

            for (auto& point : points)
            {
                ProcessorFixture f;
                delayAlone (f);
                f.set (ParamIds::clockRate, 120.0f);
                f.prepare (s.rate, s.blockSize);
                auto quiet = juce::AudioBuffer<float> (2, (int) (0.1 * s.rate));
                quiet.clear();
                f.process (quiet, s.blockSize);
                EXPECT_DOUBLE_EQ (f->delayModule->getLeftLine().getClockTime(), 0.5);

                f.set (ParamIds::clockRate, 240.0f);
                const double ms = crossingMilliseconds (f, s, point.level);
                ASSERT_GT (ms, 0.0);
                if (isReference)
                    point.referenceMs = ms;
                else
                    EXPECT_NEAR (ms, point.referenceMs, 5.0) << "clock at " << point.level << " s";
            }
        }
    }
    // The glide itself: a few tenths of a second, neither a jump nor a crawl.
    EXPECT_GT (points[0].referenceMs, 50.0);
    EXPECT_LT (points[1].referenceMs, 1000.0);
}

namespace
{
// A 220 Hz sine whose level rises steadily (so that audio from another moment cannot pass for the
// recent input) through the processor in blocks, with switches flipped between blocks.

struct LatencyRun
{
    float worstError = 0.0f; // the least miss at the sample where it was largest
    int worstSample = -1;
    int longestZeroRun = 0;
    std::vector<int> latencies; // as reported, in order
};

// Every output sample must be the input as late as the latency the host was told of, or, just
// after a change of latency while the delay lines hand over, as late as some latency between the
// old and the new one: a move in time, never silence and never audio from long ago.
LatencyRun runWithSwitches (ProcessorFixture& f, double rate, int blockSize, const std::vector<k746test::TimedChange>& switches,
                            double seconds)
{
    const int total = (int) (seconds * rate);
    juce::AudioBuffer<float> input (2, total);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            input.setSample (ch, i, (float) ((0.1 + 0.3 * i / total) * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate + ch)));
    juce::AudioBuffer<float> output (input);

    // The longest hand-over: three oversamplers' lines in a row.
    constexpr int handOver = 3 * 49;
    struct Block
    {
        int start, latency;
    };
    std::vector<Block> blocks;

    LatencyRun run;
    int zeroRun = 0;
    k746test::processWithChanges (f, output, rate, blockSize, switches, [&] (int start, int n)
    {
        const int latency = f->getLatencySamples();
        if (run.latencies.empty() || run.latencies.back() != latency)
            run.latencies.push_back (latency);
        blocks.push_back ({ start, latency });

        for (int i = start; i < start + n; ++i)
        {
            int lowest = latency, highest = latency;
            for (auto b = blocks.rbegin(); b != blocks.rend() && b->start + handOver + blockSize > i; ++b)
            {
                lowest = juce::jmin (lowest, b->latency);
                highest = juce::jmax (highest, b->latency);
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const float out = output.getSample (ch, i);
                float miss = std::numeric_limits<float>::max();
                for (int l = lowest; l <= highest; ++l)
                    miss = juce::jmin (miss, std::abs (out - (i >= l ? input.getSample (ch, i - l) : 0.0f)));
                if (miss > run.worstError)
                {
                    run.worstError = miss;
                    run.worstSample = i;
                }
                if (ch == 0)
                {
                    zeroRun = (out == 0.0f && i >= latency) ? zeroRun + 1 : 0;
                    run.longestZeroRun = juce::jmax (run.longestZeroRun, zeroRun);
                }
            }
        }
    });
    return run;
}
} // namespace

TEST (EngineTiming, BypassAndLatencySwitchesLeaveTheDrySignalWhole)
{
    using namespace ParamIds;
    struct Case
    {
        const char* name;
        bool parallel;
        bool oversampledFromTheStart;
        std::vector<k746test::TimedChange> switches;
        std::vector<int> latencies; // as reported, in order
    };

    // One oversampler's latency, whole samples; the processor's and each module's are alike.
    const int os = 49;
    const Case cases[] {
        { "bypass on and off, oversampled", false, true,
          { { 0.2, bypass, 1.0f }, { 0.35, bypass, 0.0f }, { 0.5, bypass, 1.0f }, { 0.52, bypass, 0.0f } }, { 3 * os } },
        { "oversampling on and off", false, false,
          { { 0.2, oversampling, 1.0f }, { 0.4, oversampling, 0.0f }, { 0.6, oversampling, 1.0f } }, { 0, 3 * os, 0, 3 * os } },
        { "oversampling on while bypassed, then bypass off", false, false,
          { { 0.1, bypass, 1.0f }, { 0.3, oversampling, 1.0f }, { 0.5, bypass, 0.0f } }, { 0, 3 * os } },
        { "module power, oversampled, in series", false, true,
          { { 0.2, bbdPower, 0.0f }, { 0.3, revPower, 0.0f }, { 0.45, bbdPower, 1.0f }, { 0.6, revPower, 1.0f } },
          { 3 * os, 2 * os, os, 2 * os, 3 * os } },
        { "module power, oversampled, in parallel", true, true,
          { { 0.2, bbdPower, 0.0f }, { 0.3, revPower, 0.0f }, { 0.45, bbdPower, 1.0f }, { 0.6, revPower, 1.0f } },
          { 2 * os, os, 2 * os } },
    };

    for (const int blockSize : { 512, 37 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", blocks of " + juce::String (blockSize));
            ProcessorFixture f;
            // Fully dry: whatever the modules do, the output is the dry signal.
            f.set (mix, 0.0f);
            f.set (bbdPower, 1.0f);
            f.set (revPower, 1.0f);
            f.set (processingType, c.parallel ? 1.0f : 0.0f);
            f.set (oversampling, c.oversampledFromTheStart ? 1.0f : 0.0f);
            f.prepare (48000.0, blockSize);

            const auto run = runWithSwitches (f, 48000.0, blockSize, c.switches, 0.8);
            EXPECT_EQ (run.latencies, c.latencies);
            EXPECT_LT (run.worstError, 1.0e-6f) << "at sample " << run.worstSample;
            EXPECT_LE (run.longestZeroRun, 1);
        }
}

// The modules' own dry lines: each module at its own mix 0 passes its input, late by its latency
// when oversampled; powering one on or off moves the signal in time, never to silence or old audio.
TEST (EngineTiming, ModulePowerLeavesTheModulesDrySignalsWhole)
{
    using namespace ParamIds;
    for (const bool parallel : { false, true })
    {
        SCOPED_TRACE (parallel ? "parallel" : "series");
        ProcessorFixture f;
        f.makeTransparent();
        f.set (bbdMix, 0.0f);
        f.set (revMix, 0.0f);
        f.set (mix, 100.0f);
        f.set (processingType, parallel ? 1.0f : 0.0f);
        f.set (oversampling, 1.0f);
        f.prepare (48000.0, 256);

        // Each module first runs a while and then rests a while, so that a line left behind would
        // hold old audio when it is used again.
        const std::vector<k746test::TimedChange> switches { { 0.0, bbdPower, 1.0f }, { 0.1, bbdPower, 0.0f }, { 0.2, revPower, 1.0f },
                                             { 0.45, bbdPower, 1.0f }, { 0.6, revPower, 0.0f }, { 0.7, bbdPower, 0.0f },
                                             { 0.8, revPower, 1.0f } };
        const auto run = runWithSwitches (f, 48000.0, 256, switches, 1.0);
        EXPECT_GT (run.latencies.size(), 3u);
        // The processor's own oversampled saturation leaves a fraction of a sample of delay and a
        // little ripple; a hole or a sine from another moment would miss by far more.
        EXPECT_LT (run.worstError, 0.01f) << "at sample " << run.worstSample;
        EXPECT_LE (run.longestZeroRun, 1);
    }
}
