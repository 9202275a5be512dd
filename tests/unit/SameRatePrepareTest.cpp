// A host prepares the processor again at the same rate whenever it reports a new latency, in the
// middle of playback. Such a prepare is a pause: whatever the new block size, the output goes on
// exactly as it would have without it, and a running flush runs its steps as it would have.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

#include <cmath>

using k746test::ProcessorFixture;

namespace
{
constexpr double rate = 48000.0;

struct Setting
{
    const juce::String& id;
    float value;
};

// Host blocks of one size until a moment, of another from then on.
struct BlockSizes
{
    int first, later;
};

// Settings, each at the start of the block in which its moment falls.
struct TimedSetting
{
    double atSeconds;
    const juce::String& id;
    float value;
};

// Processes the audio in place in blocks of sizes.first until `switchAt` seconds, then of
// sizes.later; with `prepareThere` the processor is prepared again for sizes.later before the
// first later block.
void render (ProcessorFixture& f, juce::AudioBuffer<float>& audio, BlockSizes sizes, double switchAtSeconds,
             bool prepareThere, const std::vector<TimedSetting>& timed = {})
{
    juce::MidiBuffer midi;
    const int switchAt = (int) (switchAtSeconds * rate);
    bool switched = false;
    size_t next = 0;
    for (int start = 0; start < audio.getNumSamples();)
    {
        if (! switched && start >= switchAt)
        {
            switched = true;
            if (prepareThere)
                f.prepare (rate, sizes.later);
        }
        const int block = switched ? sizes.later : sizes.first;
        const int n = juce::jmin (block, audio.getNumSamples() - start);
        while (next < timed.size() && timed[next].atSeconds * rate < start + n)
        {
            f.set (timed[next].id, timed[next].value);
            ++next;
        }
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        f->processBlock (view, midi);
        start += n;
    }
}

double decibels (double x) { return x > 0.0 ? 20.0 * std::log10 (x) : -400.0; }

// The largest difference of two renders, and the stretch (in samples) over which they differ
// by more than `audible`.
struct Difference
{
    double largest = 0.0;
    int from = -1, to = -1;
};

Difference differenceOf (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double audible)
{
    Difference d;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double x = std::abs ((double) a.getSample (ch, i) - (double) b.getSample (ch, i));
            d.largest = std::max (d.largest, x);
            if (x > audible)
            {
                d.from = d.from < 0 ? i : std::min (d.from, i);
                d.to = std::max (d.to, i);
            }
        }
    return d;
}

int longestRunOfZeros (const juce::AudioBuffer<float>& audio, int from)
{
    int longest = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        int run = 0;
        for (int i = from; i < audio.getNumSamples(); ++i)
        {
            run = audio.getSample (ch, i) == 0.0f ? run + 1 : 0;
            longest = std::max (longest, run);
        }
    }
    return longest;
}

// RMS in dBFS of both channels over 50 ms from a moment.
double levelAt (const juce::AudioBuffer<float>& audio, double seconds)
{
    const int from = (int) (seconds * rate), n = (int) (0.05 * rate);
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = from; i < from + n; ++i)
            sum += (double) audio.getSample (ch, i) * (double) audio.getSample (ch, i);
    return decibels (std::sqrt (sum / (2.0 * n)));
}
} // namespace

TEST (SameRatePrepare, PlaysOnAsWithoutItAtAnyNewBlockSize)
{
    using namespace ParamIds;
    struct Settings
    {
        const char* name;
        bool lineNoise;
        std::vector<Setting> settings;
        std::vector<TimedSetting> inFlight; // changes still gliding at the prepare
    };
    const Settings settings[] {
        { "delay alone", false, { { revPower, 0.0f }, { bbdMix, 100.0f }, { mix, 100.0f } }, {} },
        { "defaults, reverb half wet", false, { { revMix, 50.0f } }, {} },
        { "dry only", false, { { mix, 0.0f } }, {} },
        { "defaults with the line noise, reverb half wet", true, { { revMix, 50.0f } }, {} },
        { "glides in flight, reverb half wet", false, { { revMix, 50.0f }, { bbdMix, 60.0f } },
          { { 0.99, mix, 60.0f }, { 0.99, bbdMix, 30.0f }, { 0.99, revMix, 20.0f }, { 0.99, wetOut, -4.0f },
            { 0.99, mainOut, -3.0f }, { 0.99, regen, 6.0f }, { 0.99, clockRate, 150.0f }, { 0.99, bbdLpf, 3000.0f } } },
    };
    const BlockSizes runs[] { { 512, 512 }, { 512, 256 }, { 512, 1024 }, { 64, 4096 } };
    constexpr double prepareAt = 1.0;

    for (const auto& s : settings)
        for (const float oversampled : { 0.0f, 1.0f })
            for (const auto& run : runs)
            {
                // The line noise draws its numbers, and the band filters' cutoffs glide, stretch
                // by stretch; blocks longer than the prepared size are processed in stretches of
                // that size. Without the prepare, longer blocks would be processed in other
                // stretches.
                if ((s.lineNoise || ! s.inFlight.empty()) && run.later > run.first)
                    continue;
                SCOPED_TRACE (juce::String (s.name) + (oversampled != 0.0f ? ", oversampled" : "") + ", blocks of "
                              + juce::String (run.first) + " then " + juce::String (run.later));
                juce::AudioBuffer<float> outputs[2];
                for (const bool prepareThere : { false, true })
                {
                    ProcessorFixture f;
                    f.set (noiseSwitch, s.lineNoise ? 1.0f : 0.0f);
                    f.set (oversampling, oversampled);
                    for (const auto& setting : s.settings)
                        f.set (setting.id, setting.value);
                    f.prepare (rate, run.first);
                    auto& audio = outputs[prepareThere ? 1 : 0];
                    audio = k746test::sine (2, (int) (2.0 * rate), rate, 440.0, 0.5f);
                    render (f, audio, run, prepareAt, prepareThere, s.inFlight);
                }
                // As far apart as two renders of the same settings may be.
                const double allowed = std::pow (10.0, -107.0 / 20.0);
                const auto d = differenceOf (outputs[0], outputs[1], allowed);
                EXPECT_LE (d.largest, allowed) << decibels (d.largest) << " dBFS from sample " << d.from << " to " << d.to;
                EXPECT_LE (longestRunOfZeros (outputs[1], (int) (prepareAt * rate)), 2);
            }
}

// A Reset, or Bypass on and off, flushes the modules; a prepare within the flush re-applies every
// parameter, and the echoes and the tail still fall as they do without it.
TEST (SameRatePrepare, LeavesARunningFlushToFallAsWithoutIt)
{
    using namespace ParamIds;
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        std::vector<TimedSetting> flush;
        double prepareAt;
        std::vector<double> pointsInSeconds;
    };
    const std::vector<Setting> delayAlone { { revPower, 0.0f }, { bbdMix, 100.0f }, { mix, 100.0f }, { regen, 9.0f } };
    const std::vector<Setting> plateAlone { { bbdPower, 0.0f }, { revMix, 100.0f }, { mix, 100.0f }, { plateSize, 2.0f },
                                            { decay, 9.5f } };
    const Case cases[] {
        { "delay, Reset", delayAlone, { { 1.3, reset, 1.0f } }, 1.4, { 2.0, 2.5, 3.0 } },
        { "delay, Bypass on and off", delayAlone, { { 1.3, bypass, 1.0f }, { 1.35, bypass, 0.0f } }, 1.4, { 2.0, 2.5, 3.0 } },
        { "plate, Reset", plateAlone, { { 1.0, reset, 1.0f } }, 1.1, { 1.5, 2.0 } },
        { "plate, Bypass on and off", plateAlone, { { 1.0, bypass, 1.0f }, { 1.05, bypass, 0.0f } }, 1.1, { 1.5, 2.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> outputs[2];
        for (const bool prepareThere : { false, true })
        {
            ProcessorFixture f;
            f.set (noiseSwitch, 0.0f);
            for (const auto& setting : c.settings)
                f.set (setting.id, setting.value);
            f.prepare (rate, 512);
            auto& audio = outputs[prepareThere ? 1 : 0];
            audio = k746test::sine (2, (int) (3.1 * rate), rate, 440.0, 0.5f);
            for (int ch = 0; ch < 2; ++ch)
                audio.clear (ch, (int) (0.5 * rate), audio.getNumSamples() - (int) (0.5 * rate));
            render (f, audio, { 512, 512 }, c.prepareAt, prepareThere, c.flush);
        }
        for (const double t : c.pointsInSeconds)
        {
            // Far below hearing the two need not agree.
            const double without = std::max (levelAt (outputs[0], t), -150.0);
            const double with = std::max (levelAt (outputs[1], t), -150.0);
            EXPECT_NEAR (with, without, 3.0) << "at " << t << " s";
        }
    }
}

// What a flush muted stays muted through a prepare at the same or another rate, and the flush
// restores it after the audio it would have processed without the prepare, counted in seconds.
TEST (SameRatePrepare, KeepsWhatAFlushMutedUntilItsRestoreAtAnyRate)
{
    using namespace ParamIds;
    struct Case
    {
        double newRate;
        int newBlock;
    };
    const Case cases[] { { 48000.0, 512 }, { 48000.0, 64 }, { 96000.0, 1024 }, { 22050.0, 100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.newRate) + " Hz, blocks of " + juce::String (c.newBlock));
        ProcessorFixture f;
        f.set (regen, 6.0f);
        f.set (texture, 4.0f);
        f.set (decay, 8.0f);
        f.prepare (rate, 512);
        const auto& line = f->delayModule->getLeftLine();
        const auto& plate = f->reverbModule->getPlate();
        const double feedback = line.getFeedback(), amount = line.getBbdAmount(), decayGain = plate.getDecayGain();
        ASSERT_GT (feedback * amount * decayGain, 0.0);

        const auto silence = [&f] (double seconds, double at, int block)
        {
            juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * at));
            audio.clear();
            f.process (audio, block);
        };
        silence (0.25, rate, 512);
        f.set (reset, 1.0f);
        silence (0.2, rate, 512);

        f.prepare (c.newRate, c.newBlock);
        EXPECT_EQ (line.getFeedback(), 0.0);
        EXPECT_EQ (line.getBbdAmount(), 0.0);
        EXPECT_EQ (line.getShaperDrive(), 0.0f);
        EXPECT_EQ (plate.getDecayGain(), 0.0);

        // The plate's restore is due 0.8 s after the Reset, the delay's 1.2 s after it.
        silence (0.59, c.newRate, c.newBlock);
        EXPECT_EQ (plate.getDecayGain(), 0.0);
        silence (0.02, c.newRate, c.newBlock);
        EXPECT_EQ (plate.getDecayGain(), decayGain);
        silence (0.38, c.newRate, c.newBlock);
        EXPECT_EQ (line.getFeedback(), 0.0);
        silence (0.03, c.newRate, c.newBlock);
        EXPECT_EQ (line.getFeedback(), feedback);
        EXPECT_EQ (line.getBbdAmount(), amount);
        EXPECT_EQ (line.getShaperDrive(), 1.0f);
    }
}
