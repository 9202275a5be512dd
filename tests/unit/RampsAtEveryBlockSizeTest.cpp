// A level that moves takes the same time at every block size and rate: the gain ramps run on
// across short blocks and end within long ones.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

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
