// A stage that is switched on again starts from silence: a module keeps nothing in its lines,
// tank or oversampling filters from before it was switched off, and the wet path's oversampling
// filters keep nothing from before oversampling was switched off. Nothing old is ever replayed.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

using k746test::ProcessorFixture;

namespace
{
struct Switch
{
    const juce::String& id;
    double offAtSeconds, onAtSeconds;
};

// Noise up to the block in which the switch goes off, silence from then on; returns the first nonzero
// output sample from the moment it is on again (-1 when there is none) and checks that the stage
// sounded before.
int firstSoundAfterSwitchingOn (ProcessorFixture& f, double rate, int blockSize, const Switch& s)
{
    const double seconds = s.onAtSeconds + 1.0;
    const int total = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (2, total);
    audio.clear();
    juce::Random random (7);
    const int noiseEnd = (int) std::ceil (s.offAtSeconds * rate / blockSize) * blockSize;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noiseEnd; ++i)
            audio.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    // The switch goes on again at a later block than it went off: the audio thread sees it off.
    juce::MidiBuffer midi;
    int offAt = -1, onAt = -1;
    for (int start = 0; start < total; start += blockSize)
    {
        if (offAt < 0 && start >= s.offAtSeconds * rate)
        {
            f.set (s.id, 0.0f);
            offAt = start;
        }
        else if (offAt >= 0 && onAt < 0 && start >= s.onAtSeconds * rate)
        {
            f.set (s.id, 1.0f);
            onAt = start;
        }
        const int n = juce::jmin (blockSize, total - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
        f->processBlock (view, midi);
    }

    EXPECT_GT (onAt, offAt);
    EXPECT_GT (audio.getMagnitude (0, (int) (0.5 * rate), offAt - (int) (0.5 * rate)), 0.01f) << "the stage never sounded";
    for (int i = onAt; i < total; ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (audio.getSample (ch, i) != 0.0f)
                return i - onAt;
    return -1;
}
} // namespace

TEST (SilentStart, AModuleSwitchedOnAgainAfterSilenceAtItsInputIsSilent)
{
    using namespace ParamIds;
    struct Case
    {
        const char* name;
        const juce::String& power;
        bool parallel, oversampled;
        double rate;
        int blockSize;
        double offSeconds; // how long the module rests: long enough to be clean, or one block
    };
    const Case cases[] {
        { "delay, series", bbdPower, false, false, 48000.0, 512, 2.0 },
        { "delay, series, oversampled, off for one block", bbdPower, false, true, 48000.0, 256, 0.001 },
        { "delay, parallel, oversampled", bbdPower, true, true, 96000.0, 37, 1.0 },
        { "reverb, series, oversampled", revPower, false, true, 48000.0, 512, 2.0 },
        { "reverb, parallel, off for one block", revPower, true, false, 44100.0, 1024, 0.001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture f;
        // The module under test alone, fully wet, ringing long: echoes that repeat, a long plate.
        // Without texture: its shaper's bias would enter the empty line afresh, and the line's
        // output high-pass lets a faint transient of it through, as in a new instance.
        f.set (bbdPower, &c.power == &bbdPower ? 1.0f : 0.0f);
        f.set (texture, 0.0f);
        f.set (revPower, &c.power == &revPower ? 1.0f : 0.0f);
        f.set (regen, 6.0f);
        f.set (bbdMix, 100.0f);
        f.set (decay, 8.0f);
        f.set (revMix, 100.0f);
        f.set (mix, 100.0f);
        f.set (processingType, c.parallel ? 1.0f : 0.0f);
        f.set (oversampling, c.oversampled ? 1.0f : 0.0f);
        f.prepare (c.rate, c.blockSize);

        EXPECT_EQ (firstSoundAfterSwitchingOn (f, c.rate, c.blockSize, { c.power, 1.0, 1.0 + c.offSeconds }), -1);
    }
}

TEST (SilentStart, OversamplingSwitchedOnAgainAfterSilenceAtItsInputIsSilent)
{
    using namespace ParamIds;
    for (const double offSeconds : { 1.0, 0.001 })
    {
        SCOPED_TRACE (offSeconds);
        ProcessorFixture f;
        // The wet path's own saturation, oversampled, with nothing else in the way.
        f.makeTransparent();
        f.set (wetSat, 5.0f);
        f.set (mix, 100.0f);
        f.set (oversampling, 1.0f);
        f.prepare (48000.0, 480);

        EXPECT_EQ (firstSoundAfterSwitchingOn (f, 48000.0, 480, { oversampling, 1.0, 1.0 + offSeconds }), -1);
    }
}
