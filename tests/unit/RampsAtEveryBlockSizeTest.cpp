// A level or a band filter that moves takes the same time at every block size and rate: the
// gain ramps run on across short blocks and end within long ones, and the delay module's band
// filters glide in steps no longer than a 512-sample block at 48 kHz.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "dsp/delay/K_742.h"

#include <cmath>
#include <limits>
#include <vector>

using k746test::ProcessorFixture;

namespace
{
// A transparent processor playing a 4 kHz tone in blocks of `block`, with "M. Out" at -4.5 dB
// and, from sample `changeAt` on (if any), at +9 dB. Returns the left output.
std::vector<float> renderTrimChange (double rate, int block, int changeAt, int total)
{
    ProcessorFixture f;
    f.makeTransparent();
    f.set (ParamIds::mainOut, -4.5f);
    f.prepare (rate, block);

    auto signal = k746test::sine (2, total, rate, 4000.0, 0.1f);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += block)
    {
        if (start == changeAt)
            f.set (ParamIds::mainOut, 9.0f);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, start, std::min (block, total - start));
        f->processBlock (view, midi);
    }
    const float* left = signal.getReadPointer (0);
    return { left, left + total };
}

// Seconds from `from` until the output, against the same run without the change, has gone
// `share` of the way from -4.5 to +9 dB. Samples where the tone is near a zero crossing are
// skipped.
double secondsUntil (const std::vector<float>& changed, const std::vector<float>& held, int from, double share, double rate)
{
    const double ratio = std::pow (10.0, 13.5 / 20.0);
    for (size_t i = (size_t) from; i < changed.size(); ++i)
        if (std::abs (held[i]) > 0.02f && ((double) changed[i] / (double) held[i] - 1.0) / (ratio - 1.0) >= share)
            return (double) (i - (size_t) from) / rate;
    return std::numeric_limits<double>::infinity();
}

// A delay module as the processor drives it, quiet (a plain delay of the band-filtered input),
// prepared for blocks of `block`.
struct DelayRig
{
    DelayRig (double rate, int block) : block (block)
    {
        context.showWarnings (false);
        context.fixRandomSeed (5);
        context.setSampleRate (rate);
        module = std::make_unique<K_742> (&context);
        const auto quiet = [this]
        {
            module->setNoiseEnabled (false);
            module->setModDepth (0.0f);
            module->setBbdAmount (0.0f);
            module->setRegen (0.0f);
            module->setOffsets (0.0f, 0.0f);
            module->setDelayTimes (0.01f, 0.01f);
        };
        quiet();
        module->prepare ({ rate, (juce::uint32) block, 2 });
        quiet();
        module->settleGlides();
    }

    // Noise through the module; the low-pass target falls from 20 kHz to 500 Hz at `changeAt`.
    std::vector<double> render (int total, int changeAt)
    {
        juce::Random random (17);
        std::vector<double> input ((size_t) total * 2);
        for (auto& x : input)
            x = random.nextDouble() - 0.5;

        juce::AudioBuffer<double> buffer (2, block);
        std::vector<double> out;
        for (int start = 0; start < total; start += block)
        {
            if (start == changeAt)
                module->setLowPassCutoff (500.0f);
            const int n = std::min (block, total - start);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input[(size_t) (2 * (start + i) + c)]);
            module->advanceMix (n);
            module->process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
        return out;
    }

    int block;
    DSPContext context;
    std::unique_ptr<K_742> module;
};
} // namespace

// "M. Out" from -4.5 to +9 dB on a tone, through the processor: the 10-90 % rise takes what it
// takes at 48 kHz with 512-sample blocks (8.5 ms), within 1 ms.
TEST (TrimRamps, AnOutputLevelChangeRisesInTheSameTimeAtEveryBlockSizeAndRate)
{
    struct Case
    {
        double rate;
        int block;
    };
    const Case cases[] = { { 48000.0, 512 }, { 48000.0, 1 }, { 48000.0, 32 }, { 48000.0, 4096 },
                           { 44100.0, 4096 }, { 96000.0, 32 } };

    double reference = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block);
        const int changeAt = c.block * (int) std::ceil (0.05 * c.rate / c.block);
        const int total = changeAt + 2 * std::max (c.block, (int) (0.02 * c.rate));
        const auto changed = renderTrimChange (c.rate, c.block, changeAt, total);
        const auto held = renderTrimChange (c.rate, c.block, -1, total);

        const double rise = secondsUntil (changed, held, changeAt, 0.9, c.rate) - secondsUntil (changed, held, changeAt, 0.1, c.rate);
        if (c.rate == 48000.0 && c.block == 512)
            reference = rise;
        EXPECT_NEAR (rise, reference, 0.001);
        EXPECT_GT (rise, 0.008);
    }
}

// The low-pass glides from 20 kHz to 500 Hz: a long block sounds exactly like the short blocks
// it could be cut into, each as long as 512 samples at 48 kHz, so its cutoffs step as often.
TEST (DelayModuleBandFilters, ALongBlockStepsTheCutoffsAsOftenAsShortBlocks)
{
    struct Case
    {
        double rate;
        int longBlock, shortBlock;
    };
    const Case cases[] = { { 48000.0, 4096, 512 }, { 44100.0, 3760, 470 }, { 96000.0, 8192, 1024 }, { 384000.0, 8192, 4096 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.longBlock);
        const int changeAt = 2 * c.longBlock;
        const int total = changeAt + (int) (0.4 * c.rate);
        const auto whole = DelayRig (c.rate, c.longBlock).render (total, changeAt);
        const auto pieces = DelayRig (c.rate, c.shortBlock).render (total, changeAt);

        double largest = 0.0, level = 0.0;
        for (size_t i = 0; i < whole.size(); ++i)
        {
            largest = std::max (largest, std::abs (whole[i] - pieces[i]));
            level = std::max (level, std::abs (pieces[i]));
        }
        EXPECT_GT (level, 0.01);
        EXPECT_LT (largest, 1.0e-9);
    }
}
