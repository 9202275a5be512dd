#include "dsp/dynamics/ModuleDucker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480; // 10 ms

// A constant key at the given level in dB: its mean square, and so the detector, holds still.
juce::AudioBuffer<double> steadyKeyAt (double decibels, int channels = 2)
{
    juce::AudioBuffer<double> buffer (channels, blockSize);

    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), std::pow (10.0, decibels / 20.0), blockSize);

    return buffer;
}

// A sine whose RMS level is the given level in dB.
juce::AudioBuffer<double> sineAt (double decibels, int channels = 2)
{
    juce::AudioBuffer<double> buffer (channels, blockSize);
    const double peak = std::sqrt (2.0) * std::pow (10.0, decibels / 20.0);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, peak * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));

    return buffer;
}

void setDuck (ModuleDucker& ducker, double threshold, double ratio, double knee)
{
    for (auto* c : { &ducker.left, &ducker.right })
    {
        c->threshold = threshold;
        c->ratio = ratio;
        c->attack = 70.0;
        c->release = 100.0;
        c->knee = knee;
        c->mode = DuckCompressor::duck;
        c->update();
    }
}
} // namespace

TEST (ModuleDucker, RatioOneLeavesTheSignalAndReadsNoReduction)
{
    ModuleDucker ducker;
    ducker.prepare (rate);
    setDuck (ducker, -40.0, 1.0, 0.0);

    const auto key = steadyKeyAt (-6.0);
    auto signal = sineAt (-12.0);
    const auto original = signal;

    for (int block = 0; block < 20; ++block)
        ducker.process (key, signal);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (signal.getSample (ch, i), original.getSample (ch, i));

    EXPECT_EQ (ducker.getGainReduction(), 0.0);
}

// A steady key 10 dB over a -20 dB threshold at 4:1 settles at 7.5 dB of reduction; the reading
// is the difference of the signal's levels before and after.
TEST (ModuleDucker, ReadingFollowsTheReductionOfASteadyKey)
{
    ModuleDucker ducker;
    ducker.prepare (rate);
    setDuck (ducker, -20.0, 4.0, 2.0);

    const auto key = steadyKeyAt (-10.0);
    juce::AudioBuffer<double> signal;

    for (int block = 0; block < 300; ++block)
    {
        signal = sineAt (-10.0);
        ducker.process (key, signal);
    }

    EXPECT_NEAR (signal.getRMSLevel (0, 0, blockSize), std::pow (10.0, -17.5 / 20.0), 2e-3);
    EXPECT_NEAR (signal.getRMSLevel (1, 0, blockSize), std::pow (10.0, -17.5 / 20.0), 2e-3);
    EXPECT_NEAR (ducker.getGainReduction(), 7.5, 0.05);
}

// The reading rises at once, but after the reduction ends it falls along the 0.5 s hold ramp
// (7.5 dB over 50 blocks of 10 ms), seen through the 50 ms display ramp, which lags by at most
// five blocks of that fall. Mono blocks duck their only channel.
TEST (ModuleDucker, ReadingFallsAlongTheHoldRamp)
{
    ModuleDucker ducker;
    ducker.prepare (rate);
    setDuck (ducker, -20.0, 4.0, 0.0);

    const auto key = steadyKeyAt (-10.0, 1);
    auto signal = sineAt (-10.0, 1);

    for (int block = 0; block < 300; ++block)
    {
        signal = sineAt (-10.0, 1);
        ducker.process (key, signal);
    }

    const double held = ducker.getGainReduction();
    EXPECT_NEAR (held, 7.5, 0.05);
    EXPECT_NEAR (signal.getRMSLevel (0, 0, blockSize), std::pow (10.0, -17.5 / 20.0), 2e-3);

    // Ratio 1 from now on: no reduction at all.
    setDuck (ducker, -20.0, 1.0, 0.0);

    for (int block = 0; block < 25; ++block)
    {
        signal = sineAt (-10.0, 1);
        ducker.process (key, signal);
    }

    // The hold ramp starts in the first block without reduction, so it has fallen for 24 blocks.
    const double fallPerBlock = held / 50.0;
    const double hold = held - 24.0 * fallPerBlock;
    EXPECT_GT (ducker.getGainReduction(), hold);
    EXPECT_LT (ducker.getGainReduction(), hold + 5.0 * fallPerBlock);

    // 0.5 s of hold ramp and 50 ms of display ramp have passed.
    for (int block = 0; block < 35; ++block)
        ducker.process (key, signal);

    EXPECT_EQ (ducker.getGainReduction(), 0.0);
}

// A non-finite key sample must not leave the detector stuck: a loud key ducks again afterwards.
TEST (ModuleDucker, RecoversFromAKeyThatIsNotFinite)
{
    ModuleDucker ducker;
    ducker.prepare (rate);
    setDuck (ducker, -20.0, 4.0, 2.0);

    auto key = steadyKeyAt (-10.0);
    key.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
    key.setSample (1, 10, std::numeric_limits<double>::infinity());
    auto signal = sineAt (-10.0);
    ducker.process (key, signal);

    const auto loudKey = steadyKeyAt (-10.0);
    for (int block = 0; block < 300; ++block)
    {
        signal = sineAt (-10.0);
        ducker.process (loudKey, signal);
    }

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (signal.getRMSLevel (ch, 0, blockSize), std::pow (10.0, -17.5 / 20.0), 2e-3);

    EXPECT_NEAR (ducker.getGainReduction(), 7.5, 0.05);
}
