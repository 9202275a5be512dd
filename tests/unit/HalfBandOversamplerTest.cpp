// The sliding-history oversampler against JUCE's own two-times equiripple oversampler at maximum
// quality: the same latency and the same samples to the bit, up and down, across block sizes,
// channel counts and resets, with the sums worked out one window at a time and (where the
// processor allows) two at a time.
#include <gtest/gtest.h>

#include "dsp/stages/HalfBandOversampler.h"

#include <cstring>

namespace
{
bool sameBits (const double* a, const double* b, size_t n)
{
    return std::memcmp (a, b, n * sizeof (double)) == 0;
}

// Something non-linear between up and down, as the saturation stages are.
void bend (juce::dsp::AudioBlock<double>& block)
{
    for (size_t c = 0; c < block.getNumChannels(); ++c)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            double& x = block.getChannelPointer (c)[i];
            x = x * 0.8 - 0.3 * x * x * x;
        }
}
} // namespace

TEST (HalfBandOversampler, MatchesJuceOversamplingBitForBit)
{
    // Channels run in pairs; three leaves the last one alone in its pair.
    for (size_t channels : { size_t (1), size_t (2), size_t (3) })
    for (auto kernel : { symmetricsums::narrow, symmetricsums::widest() })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels, "
                      + (kernel == symmetricsums::narrow ? "narrow" : "wide") + " sums");
        constexpr size_t maximumBlock = 300;

        juce::dsp::Oversampling<double> reference (channels, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple,
                                                   true, false);
        HalfBandOversampler oversampler (channels, kernel);
        ASSERT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());

        reference.initProcessing (maximumBlock);
        oversampler.initProcessing (maximumBlock);

        juce::Random random (5);
        juce::AudioBuffer<double> mine ((int) channels, (int) maximumBlock), theirs ((int) channels, (int) maximumBlock);
        size_t processed = 0;

        // Long enough for the histories to slide back to the front of their stores many times.
        for (int block = 0; block < 400; ++block)
        {
            if (block == 250)
            {
                reference.reset();
                oversampler.reset();
            }

            const auto n = (size_t) (block % 7 == 0 ? 1 : 1 + random.nextInt ((int) maximumBlock));
            for (int c = 0; c < (int) channels; ++c)
                for (int i = 0; i < (int) n; ++i)
                {
                    const double x = (block % 50 == 3 && i == 0) ? 1.0 : 2.0 * random.nextDouble() - 1.0;
                    mine.setSample (c, i, x);
                    theirs.setSample (c, i, x);
                }

            juce::dsp::AudioBlock<double> mineBlock (mine.getArrayOfWritePointers(), channels, n);
            juce::dsp::AudioBlock<double> theirsBlock (theirs.getArrayOfWritePointers(), channels, n);

            auto mineUp = oversampler.processSamplesUp (mineBlock);
            auto theirsUp = reference.processSamplesUp (theirsBlock);
            ASSERT_EQ (mineUp.getNumSamples(), 2 * n);
            for (size_t c = 0; c < channels; ++c)
                ASSERT_TRUE (sameBits (mineUp.getChannelPointer (c), theirsUp.getChannelPointer (c), 2 * n))
                    << "upsampled block " << block << ", channel " << c;

            bend (mineUp);
            bend (theirsUp);
            oversampler.processSamplesDown (mineBlock);
            reference.processSamplesDown (theirsBlock);
            for (size_t c = 0; c < channels; ++c)
                ASSERT_TRUE (sameBits (mineBlock.getChannelPointer (c), theirsBlock.getChannelPointer (c), n))
                    << "downsampled block " << block << ", channel " << c;
            processed += n;
        }
        EXPECT_GT (processed, 20000u);
    }
}
