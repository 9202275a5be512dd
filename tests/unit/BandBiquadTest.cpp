#include <gtest/gtest.h>

#include "dsp/toolkit/BandBiquad.h"

#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<double>;
using JuceFilter = juce::dsp::IIR::Filter<double>;

bool sameBits (const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (double)) == 0;
}
} // namespace

// The band filters must give juce's IIR filter's samples bit for bit: stereo and mono, across
// blocks whose coefficients are rewritten in place, with states that the end of a block snaps to
// zero (a decay into the tiny range, and a non-finite input).
TEST (BandBiquad, GivesJucesFilterSamplesBitForBit)
{
    struct Case
    {
        const char* name;
        bool stereo;
    };
    for (const Case c : { Case { "stereo", true }, Case { "mono", false } })
    {
        SCOPED_TRACE (c.name);
        BandBiquad ours (Designs::makeLowPass (48000.0, 9000.0));
        juce::dsp::IIR::Coefficients<double>::Ptr shared (new juce::dsp::IIR::Coefficients<double> (Designs::makeLowPass (48000.0, 9000.0)));
        JuceFilter theirs[2] { JuceFilter (shared), JuceFilter (shared) };

        juce::Random random (3);
        const int channels = c.stereo ? 2 : 1;
        for (int block = 0; block < 40; ++block)
        {
            // New cutoffs in place every few blocks, as the delay module glides them.
            if (block % 3 == 0)
            {
                const auto design = block % 2 == 0 ? Designs::makeLowPass (48000.0, 500.0 + 400.0 * block)
                                                   : Designs::makeHighPass (48000.0, 20.0 + 30.0 * block);
                for (auto* raw : { ours.getCoefficients().getRawCoefficients(), shared->getRawCoefficients() })
                {
                    raw[0] = design[0] / design[3];
                    raw[1] = design[1] / design[3];
                    raw[2] = design[2] / design[3];
                    raw[3] = design[4] / design[3];
                    raw[4] = design[5] / design[3];
                }
            }

            const int n = 1 + (block * 37) % 300;
            std::vector<double> input[2], expected[2];
            for (int ch = 0; ch < channels; ++ch)
            {
                input[ch].resize ((size_t) n);
                // Loud noise, then blocks of silence in which the states decay into the snapped
                // range, and one non-finite sample.
                for (auto& x : input[ch])
                    x = block < 20 ? 2.0 * random.nextDouble() - 1.0 : 0.0;
                if (block == 30 && ch == 0)
                    input[ch][0] = std::numeric_limits<double>::quiet_NaN();
                expected[ch] = input[ch];
                double* data = expected[ch].data();
                juce::dsp::AudioBlock<double> view (&data, 1, (size_t) n);
                theirs[ch].process (juce::dsp::ProcessContextReplacing<double> (view));
            }

            ours.process (input[0].data(), c.stereo ? input[1].data() : nullptr, n);
            for (int ch = 0; ch < channels; ++ch)
                ASSERT_TRUE (sameBits (input[ch], expected[ch])) << "block " << block << " channel " << ch;
        }

        ours.reset();
        for (auto& f : theirs)
            f.reset();
        std::vector<double> a (64, 0.25), b (64, 0.25);
        ours.process (a.data(), nullptr, 64);
        double* data = b.data();
        juce::dsp::AudioBlock<double> view (&data, 1, 64);
        theirs[0].process (juce::dsp::ProcessContextReplacing<double> (view));
        EXPECT_TRUE (sameBits (a, b)) << "after reset";
    }
}
