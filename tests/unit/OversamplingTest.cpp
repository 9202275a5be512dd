/*
 * Checks the whole-sample latency delay line, and the oversampling manager that keeps three of
 * these lines beside its oversampled path. The LatencyDelayLine tests feed ramps or counted values
 * through delayChannels and compare each output with the input exactly the set delay earlier:
 * across blocks, delay changes, channel counts, prepares and phases in which the delay does not
 * count. The OversamplingManager tests check that its latency equals that of JUCE's own two-times
 * half-band equiripple oversampler. They also check that a dry line then lines up with an identity
 * pass, that long blocks are cut into prepared pieces, and how odd channel counts and a missing
 * prepare are handled.
 */
#include <gtest/gtest.h>

#include "dsp/stages/LatencyDelayLine.h"
#include "dsp/stages/OversamplingManager.h"

#include <cmath>
#include <vector>

namespace
{
juce::dsp::ProcessSpec makeSpec (double rate, juce::uint32 blockSize, juce::uint32 channels)
{
    return { rate, blockSize, channels };
}

// Row c becomes channel c. The length comes from row 0, so there must be at least one row, and
// every row must be as long as the first.
juce::AudioBuffer<double> makeBuffer (const std::vector<std::vector<double>>& channels)
{
    juce::AudioBuffer<double> buffer (static_cast<int> (channels.size()), static_cast<int> (channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            buffer.setSample (static_cast<int> (c), static_cast<int> (i), channels[c][i]);
    return buffer;
}

std::vector<double> channelOf (const juce::AudioBuffer<double>& buffer, int channel)
{
    const auto* p = buffer.getReadPointer (channel);
    // The channel is copied into a vector, so EXPECT_EQ compares every sample exactly and prints
    // the difference.
    return { p, p + buffer.getNumSamples() };
}

// Half-band equiripple design: n = ceil ((A - 18.18840664 w + 33.64775300) / (18.54155181 w - 29.13196871))
// with w = (0.5 - transition) pi, filter order 4n + 2. Upsampling (0.05, -90 dB): n = 29, order 118;
// downsampling (0.06, -75 dB): n = 19, order 78. Latency at the host rate: (118 + 78) / 2 / 2 = 49.
constexpr int expectedOversamplingLatency = 49;
} // namespace

// ---------------------------------------------------------------------------------------------
// LatencyDelayLine

TEST (LatencyDelayLine, DelaysEachChannelByItsWholeSampleDelay)
{
    struct Case
    {
        double delaySamples;
        std::vector<double> expected;
    };
    const std::vector<double> input { 1, 2, 3, 4, 5 };
    // At 7.0 the delay is longer than the five inputs, so only the cleared ring's zeros come out.
    const Case cases[] = {
        { 0.0, { 1, 2, 3, 4, 5 } },
        { 1.0, { 0, 1, 2, 3, 4 } },
        { 3.0, { 0, 0, 0, 1, 2 } },
        { 3.9, { 0, 0, 0, 1, 2 } }, // only the whole part counts
        { 7.0, { 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delaySamples);
        // Each case uses a fresh line, so no samples carry over from the previous case.
        LatencyDelayLine line (500);
        line.prepare (makeSpec (44100.0, 512, 2));
        // Channel -1 sets the delay on every channel, as both channel checks show.
        line.setLatencyDelay (c.delaySamples, -1);

        auto buffer = makeBuffer ({ input, input });
        line.delayChannels (buffer);
        EXPECT_EQ (channelOf (buffer, 0), c.expected);
        EXPECT_EQ (channelOf (buffer, 1), c.expected);
    }
}

TEST (LatencyDelayLine, ContinuesAcrossBlocksAndKeepsChannelsApart)
{
    LatencyDelayLine line (500);
    line.prepare (makeSpec (48000.0, 512, 2));
    // Different delays per channel. The second block's first outputs, 2 and 3 on channel 0, come
    // from the first block, which shows that the ring carries across calls.
    line.setLatencyDelay (2.0, 0);
    line.setLatencyDelay (4.0, 1);

    auto first = makeBuffer ({ { 1, 2, 3 }, { 10, 20, 30 } });
    auto second = makeBuffer ({ { 4, 5, 6 }, { 40, 50, 60 } });
    line.delayChannels (first);
    line.delayChannels (second);

    EXPECT_EQ (channelOf (first, 0), (std::vector<double> { 0, 0, 1 }));
    EXPECT_EQ (channelOf (second, 0), (std::vector<double> { 2, 3, 4 }));
    EXPECT_EQ (channelOf (first, 1), (std::vector<double> { 0, 0, 0 }));
    // With a delay of 4 over six samples, channel 1 gives four zeros, then 10 and 20, and none of
    // channel 0's values.
    EXPECT_EQ (channelOf (second, 1), (std::vector<double> { 0, 10, 20 }));
}

TEST (LatencyDelayLine, BlocksLongerThanTheLineAndDelaysChangingBetweenThem)
{
    // A line of at most 7 samples' delay: blocks of up to 20 samples wrap its ring several times.
    // Every output is the input the delay earlier, across blocks and delay changes.
    LatencyDelayLine line (7);
    line.prepare (makeSpec (8.0, 512, 1));
    std::vector<double> history;
    double next = 1.0;
    const int delays[] { 5, 7, 0, 3, 7, 1 };
    const int lengths[] { 20, 3, 13, 8, 1, 17 };
    for (int b = 0; b < 6; ++b)
    {
        SCOPED_TRACE (b);
        // The delay changes only between blocks. The expected values come from the whole history,
        // so after a delay of 0, the delay of 3 that follows still needs samples from earlier
        // blocks.
        line.setLatencyDelay (delays[b], 0);
        std::vector<double> input, expected;
        for (int i = 0; i < lengths[b]; ++i)
        {
            input.push_back (next);
            history.push_back (next);
            next += 1.0;
            // A negative index means a sample before the first input, which must come out as 0. In
            // the first block, with delay 5, i = 0 gives zero and i = 5 gives history[0] = 1.
            const auto back = (long) history.size() - 1 - delays[b];
            expected.push_back (back >= 0 ? history[(size_t) back] : 0.0);
        }
        auto buffer = makeBuffer ({ input });
        line.delayChannels (buffer);
        EXPECT_EQ (channelOf (buffer, 0), expected);
    }
}

TEST (LatencyDelayLine, LimitsTheDelayToTheRing)
{
    struct Case
    {
        bool prepared;
        double requested;
        double expected;
    };
    // The longest delay is the capacity, 500, before and after a prepare at any rate.
    const Case cases[] = {
        { false, 1000.0, 500.0 },
        { false, -3.0, 0.0 },
        { false, 12.5, 12.0 },
        { true, 1.0e6, 500.0 },
        { true, 500.0, 500.0 },
        { true, 499.9, 499.0 },
        { true, -0.5, 0.0 },
        { true, std::nan (""), 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        LatencyDelayLine line (500);
        if (c.prepared)
            line.prepare (makeSpec (192000.0, 512, 2));
        // A requested delay is cut to its whole part and clamped to the range 0 to 500: 12.5 gives
        // 12, -3 gives 0, and NaN gives 0.
        line.setLatencyDelay (c.requested, -1);
        EXPECT_EQ (line.getLatencyDelay (0), c.expected);
        EXPECT_EQ (line.getLatencyDelay (1), c.expected);
    }

    // A small capacity still gives a ring of 4.
    LatencyDelayLine tiny (1);
    // Capacity 500 gives a ring of 501, as seen after the prepare below.
    EXPECT_EQ (tiny.getSize(), 4);
    tiny.setLatencyDelay (10.0, 1);
    // The limit here is the ring size minus one, 3, not the capacity of 1, and setting channel 1
    // leaves channel 0 at 0.
    EXPECT_EQ (tiny.getLatencyDelay (1), 3.0);
    EXPECT_EQ (tiny.getLatencyDelay (0), 0.0);
}

TEST (LatencyDelayLine, TouchesOnlyChannelsItWasPreparedForAndNothingBeforePrepare)
{
    const std::vector<double> input { 1, 2, 3, 4 };

    // Never prepared: nothing changes.
    {
        LatencyDelayLine line (500);
        // Without a prepare, setting the delay has no effect on the output, and delayChannels
        // leaves both channels as they were.
        line.setLatencyDelay (2.0, -1);
        auto buffer = makeBuffer ({ input, input });
        line.delayChannels (buffer);
        EXPECT_EQ (channelOf (buffer, 0), input);
        EXPECT_EQ (channelOf (buffer, 1), input);
    }

    // Prepared for one channel, given two: the second passes unchanged.
    {
        LatencyDelayLine line (500);
        line.prepare (makeSpec (44100.0, 512, 1));
        // Delay 2 on all channels, but the line was prepared for one channel, so only channel 0 is
        // delayed.
        line.setLatencyDelay (2.0, -1);
        auto buffer = makeBuffer ({ input, input });
        line.delayChannels (buffer);
        EXPECT_EQ (channelOf (buffer, 0), (std::vector<double> { 0, 0, 1, 2 }));
        EXPECT_EQ (channelOf (buffer, 1), input);
    }

    // A mono buffer: only channel 0 exists. A three-channel buffer: channel 2 passes undelayed.
    {
        LatencyDelayLine line (500);
        line.prepare (makeSpec (44100.0, 512, 3));
        line.setLatencyDelay (1.0, -1);

        auto mono = makeBuffer ({ input });
        line.delayChannels (mono);
        EXPECT_EQ (channelOf (mono, 0), (std::vector<double> { 0, 1, 2, 3 }));

        // The second prepare clears the mono run's samples; without it, channel 0 would start with
        // that run's 4 instead of 0.
        line.prepare (makeSpec (44100.0, 512, 3));
        auto three = makeBuffer ({ input, input, input });
        line.delayChannels (three);
        EXPECT_EQ (channelOf (three, 0), (std::vector<double> { 0, 1, 2, 3 }));
        EXPECT_EQ (channelOf (three, 1), (std::vector<double> { 0, 1, 2, 3 }));
        EXPECT_EQ (channelOf (three, 2), input);
    }
}

TEST (LatencyDelayLine, PrepareClearsTheRingsAndKeepsTheDelays)
{
    LatencyDelayLine line (500);
    line.prepare (makeSpec (44100.0, 512, 2));
    line.setLatencyDelay (2.0, -1);
    auto before = makeBuffer ({ { 1, 2, 3 }, { 1, 2, 3 } });
    line.delayChannels (before);

    // Preparing at a new rate keeps the delay of 2 and a ring of 501, so the ring size follows the
    // capacity and not the rate.
    line.prepare (makeSpec (96000.0, 512, 2));
    EXPECT_EQ (line.getLatencyDelay (0), 2.0);
    EXPECT_EQ (line.getSize(), 501);

    auto after = makeBuffer ({ { 7, 8, 9 }, { 7, 8, 9 } });
    line.delayChannels (after);
    // The outputs begin with zeros rather than the 2 and 3 written before the prepare, which shows
    // that the rings were cleared.
    EXPECT_EQ (channelOf (after, 0), (std::vector<double> { 0, 0, 7 }));
    EXPECT_EQ (channelOf (after, 1), (std::vector<double> { 0, 0, 7 }));
}

// A line that rests (its delay does not count) keeps only its most recent input. Whenever it
// counts again, at whatever delay it has then, every sample must be the input exactly that delay
// earlier: never silence, never a sample from another moment. The input is a ramp of distinct
// values on each channel, so a sample from anywhere else cannot pass.
TEST (LatencyDelayLine, ALineThatStartsCountingDelaysTheInputItHeldWhileResting)
{
    // delaying is passed to delayChannels and says whether the delay counts; delay is set at the
    // start of the phase; samples is the phase length.
    struct Phase
    {
        bool delaying;
        int delay;
        int samples;
    };
    struct Case
    {
        const char* name;
        std::vector<Phase> phases;
    };
    // 49 is the oversampling latency; 500 the longest delay of this line.
    const Case cases[] = {
        { "rests at its delay, then counts", { { false, 49, 9000 }, { true, 49, 9000 } } },
        { "rests at no delay; the delay arrives as it starts counting", { { false, 0, 9000 }, { true, 49, 9000 } } },
        { "the delay arrives while it rests", { { false, 0, 4500 }, { false, 49, 4500 }, { true, 49, 9000 } } },
        { "counts, rests, counts again", { { true, 49, 9000 }, { false, 49, 9000 }, { true, 49, 9000 } } },
        { "the delay falls to none and comes back while counting", { { true, 49, 9000 }, { true, 0, 9000 }, { true, 49, 9000 } } },
        { "its longest delay", { { false, 0, 9000 }, { true, 500, 9000 }, { false, 500, 9000 }, { true, 500, 9000 } } },
    };

    // Block sizes from 1 to 4096 put the change from resting to counting both inside blocks and on
    // block edges.
    for (const int blockSize : { 1, 37, 512, 4096 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", blocks of " + juce::String (blockSize));
            LatencyDelayLine line (500);
            line.prepare (makeSpec (48000.0, (juce::uint32) blockSize, 2));

            std::vector<double> history; // channel 0's input so far; channel 1 is its negative
            int firstWrong = -1;
            for (const auto& phase : c.phases)
            {
                // The delay is set for every channel at the start of each phase, even while the
                // line rests.
                line.setLatencyDelay (phase.delay, -1);
                for (int start = 0; start < phase.samples; start += blockSize)
                {
                    // Phases of 9000 samples end in a shorter block for every size but 1.
                    const int n = std::min (blockSize, phase.samples - start);
                    juce::AudioBuffer<double> buffer (2, n);
                    const auto before = history.size();
                    for (int i = 0; i < n; ++i)
                    {
                        // The values 1, 2, 3, ... are distinct and never 0, so neither silence nor
                        // a sample from another moment can match.
                        const double x = 1.0 + (double) history.size();
                        history.push_back (x);
                        buffer.setSample (0, i, x);
                        buffer.setSample (1, i, -x);
                    }
                    // The second argument says whether the delay counts; while it is false, output
                    // must equal input.
                    line.delayChannels (buffer, phase.delaying);

                    // While resting the expected delay is 0, so each output must be its own input.
                    const auto d = (std::size_t) (phase.delaying ? phase.delay : 0);
                    for (int i = 0; i < n && firstWrong < 0; ++i)
                    {
                        const auto at = before + (std::size_t) i;
                        // In the second case, the first counted sample, number 9000, must be
                        // history[8951], an input taken while the line rested. Zero is expected
                        // only before there is enough history.
                        const double expected = at >= d ? history[at - d] : 0.0;
                        // Only the first wrong index is kept, so a failure points at where the
                        // output went wrong and not at everything after it.
                        if (buffer.getSample (0, i) != expected || buffer.getSample (1, i) != -expected)
                            firstWrong = (int) at;
                    }
                }
            }
            EXPECT_EQ (firstWrong, -1);
        }
}

// ---------------------------------------------------------------------------------------------
// OversamplingManager

TEST (OversamplingManager, LatencyIsTheFilterDelayWhileEnabledAtEveryRate)
{
    // The same oversampler as JUCE builds it, for comparison.
    juce::dsp::Oversampling<double> reference (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
    // A factor of 1 means two-times oversampling, here with the maximum-quality half-band filters
    // and no integer-latency rounding. The reference must give 49 before the manager is compared
    // with it.
    ASSERT_EQ (static_cast<int> (reference.getLatencyInSamples()), expectedOversamplingLatency);

    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        OversamplingManager manager;
        manager.prepare (makeSpec (rate, 256, 2));
        // A new manager starts disabled, with no latency.
        EXPECT_FALSE (manager.isEnabled());
        EXPECT_EQ (manager.getLatency(), 0);

        manager.setEnabled (true);
        EXPECT_EQ (manager.getLatency(), expectedOversamplingLatency);
        // All three dry lines must carry the same latency on both channels, so every dry path
        // lines up with the oversampled one.
        for (auto* line : { manager.ownDryLine.get(), manager.mixDryLine.get(), manager.bypassDryLine.get() })
        {
            EXPECT_EQ (line->getLatencyDelay (0), expectedOversamplingLatency);
            EXPECT_EQ (line->getLatencyDelay (1), expectedOversamplingLatency);
        }

        // A new prepare at another rate keeps the latency.
        manager.prepare (makeSpec (rate * 2.0, 128, 2));
        EXPECT_EQ (manager.getLatency(), expectedOversamplingLatency);

        manager.setEnabled (false);
        EXPECT_EQ (manager.getLatency(), 0);
        for (auto* line : { manager.ownDryLine.get(), manager.mixDryLine.get(), manager.bypassDryLine.get() })
        {
            EXPECT_EQ (line->getLatencyDelay (0), 0.0);
            EXPECT_EQ (line->getLatencyDelay (1), 0.0);
        }
    }
}

TEST (OversamplingManager, LatencyLinesAlignTheDrySignalWithTheOversampledPath)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int numBlocks = 8;

    OversamplingManager manager;
    manager.prepare (makeSpec (rate, blockSize, 2));
    manager.setEnabled (true);

    int stepCalls = 0;
    // The identity step leaves the block unchanged. It checks that the step sees twice the host
    // block, 256 samples, on both channels.
    const auto identity = [&] (juce::dsp::AudioBlock<double>& up)
    {
        ++stepCalls;
        EXPECT_EQ (up.getNumSamples(), static_cast<size_t> (2 * blockSize));
        EXPECT_EQ (up.getNumChannels(), 2u);
    };

    double maxError = 0.0;
    double peak = 0.0;
    int n = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<double> wet (2, blockSize), dry (2, blockSize);
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const double left = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * n / rate);
            const double right = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * n / rate);
            wet.setSample (0, i, left);
            wet.setSample (1, i, right);
            dry.setSample (0, i, left);
            dry.setSample (1, i, right);
        }

        // The wet signal goes through up-sampling, the step and down-sampling; the dry copy goes
        // through the mix dry line, delayed by the same 49 samples.
        manager.processOversampled (wet, identity);
        manager.mixDryLine->delayChannels (dry);

        // Compare once the filters have filled.
        if (b >= 2)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    maxError = std::max (maxError, std::abs (wet.getSample (c, i) - dry.getSample (c, i)));
                    peak = std::max (peak, std::abs (wet.getSample (c, i)));
                }
    }

    // Each block equals the prepared size, so the step runs exactly once per block.
    EXPECT_EQ (stepCalls, numBlocks);
    EXPECT_GT (peak, 0.4);
    // Being off by one sample on the 0.5 amplitude 1 kHz sine would give errors near 0.5 x 2 pi x
    // 1000 / 48000, about 0.065, far above this limit.
    EXPECT_LT (maxError, 1.0e-3);
}

TEST (OversamplingManager, BlocksLongerThanPreparedAreProcessedInPreparedPieces)
{
    constexpr int prepared = 64;
    constexpr int longBlock = 200; // 64 + 64 + 64 + 8

    const auto makeInput = []
    {
        juce::AudioBuffer<double> b (2, longBlock);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < longBlock; ++i)
                b.setSample (c, i, std::sin (0.05 * i + c) * 0.9);
        return b;
    };
    // The saturation is nonlinear, so any difference in how the block is cut would show in the
    // output. The step must never receive more than twice the prepared 64 samples.
    const auto saturate = [] (juce::dsp::AudioBlock<double>& up)
    {
        EXPECT_LE (up.getNumSamples(), static_cast<size_t> (2 * prepared));
        for (size_t c = 0; c < up.getNumChannels(); ++c)
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                up.setSample ((int) c, (int) i, std::tanh (2.0 * up.getSample ((int) c, (int) i)));
    };

    OversamplingManager whole, pieces;
    whole.prepare (makeSpec (44100.0, prepared, 2));
    pieces.prepare (makeSpec (44100.0, prepared, 2));

    auto a = makeInput();
    // One call with 200 samples, which the manager splits into prepared pieces itself.
    whole.processOversampled (a, saturate);

    auto b = makeInput();
    for (int start = 0; start < longBlock; start += 50)
    {
        // This buffer refers to b's channel data from start onwards without copying it, so
        // processing a part writes straight into b.
        juce::AudioBuffer<double> part (b.getArrayOfWritePointers(), 2, start, 50);
        pieces.processOversampled (part, saturate);
    }

    // The results must match exactly: 4 x 50 and 64 + 64 + 64 + 8 give the same samples, so the
    // filter state carries across calls.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (channelOf (a, c), channelOf (b, c));
}

TEST (OversamplingManager, ChannelCountsOtherThanTwo)
{
    constexpr int n = 32;
    // A single impulse at sample 3 on every channel.
    const auto fill = [] (juce::AudioBuffer<double>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, i == 3 ? 1.0 : 0.0);
    };
    const auto doubleIt = [] (juce::dsp::AudioBlock<double>& up) { up.multiplyBy (2.0); };

    // Prepared for three channels: every channel is oversampled alike.
    {
        OversamplingManager manager;
        manager.prepare (makeSpec (44100.0, n, 3));
        juce::AudioBuffer<double> b (3, n);
        fill (b);
        manager.processOversampled (b, doubleIt);
        // All three prepared channels go through the same processing, so channel 2 matches channel
        // 0.
        EXPECT_EQ (channelOf (b, 2), channelOf (b, 0));
        // The filters move the impulse away from sample 3, so that sample no longer holds 1.
        EXPECT_NE (channelOf (b, 0)[3], 1.0);
    }

    // Prepared for two, given three: the third passes untouched.
    {
        OversamplingManager manager;
        manager.prepare (makeSpec (44100.0, n, 2));
        juce::AudioBuffer<double> b (3, n), original (3, n);
        fill (b);
        fill (original);
        manager.processOversampled (b, doubleIt);
        // The third channel is beyond the prepared two and must keep its impulse untouched.
        EXPECT_EQ (channelOf (b, 2), channelOf (original, 2));
        EXPECT_NE (channelOf (b, 0), channelOf (original, 0));
    }

    // Mono.
    {
        OversamplingManager manager;
        manager.prepare (makeSpec (44100.0, n, 1));
        juce::AudioBuffer<double> b (1, n);
        fill (b);
        int calls = 0;
        // A mono prepare gives a step that sees a single channel, called once for a block of the
        // prepared size.
        manager.processOversampled (b, [&] (juce::dsp::AudioBlock<double>& up)
                                    {
                                        ++calls;
                                        EXPECT_EQ (up.getNumChannels(), 1u);
                                    });
        EXPECT_EQ (calls, 1);
    }

    // Never prepared: no buffers to work with, so the block is left alone.
    {
        OversamplingManager manager;
        juce::AudioBuffer<double> b (2, n), original (2, n);
        fill (b);
        fill (original);
        int calls = 0;
        // Without a prepare the step is never called, and the block stays as it was.
        manager.processOversampled (b, [&] (juce::dsp::AudioBlock<double>&) { ++calls; });
        EXPECT_EQ (calls, 0);
        EXPECT_EQ (channelOf (b, 0), channelOf (original, 0));
    }
}

TEST (OversamplingManager, PrepareClearsTheLatencyLines)
{
    OversamplingManager manager;
    manager.prepare (makeSpec (44100.0, 64, 2));
    manager.setEnabled (true);

    juce::AudioBuffer<double> b (2, 64);
    for (int i = 0; i < 64; ++i)
        b.setSample (0, i, 1.0), b.setSample (1, i, 1.0);
    // With the latency of 49, this block fills the ring with ones, and its last 15 outputs are
    // ones too.
    manager.bypassDryLine->delayChannels (b);

    manager.prepare (makeSpec (48000.0, 64, 2));
    juce::AudioBuffer<double> silent (2, 64);
    silent.clear();
    // After the new prepare, a silent block must stay silent: none of the ones held in the ring
    // may come out.
    manager.bypassDryLine->delayChannels (silent);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (silent.getSample (0, i), 0.0) << i;
}
