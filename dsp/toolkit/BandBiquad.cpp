/*
 * Filters one or two channels with a shared biquad. process picks a two-lane or one-lane run,
 * which reads the raw coefficients once, carries both states through the block in registers,
 * writes them back and snaps tiny ones to zero.
 */
#include "dsp/toolkit/BandBiquad.h"

#include "dsp/lanes/DoublePair.h"

BandBiquad::BandBiquad (const std::array<double, 6>& design)
    : coefficients (new juce::dsp::IIR::Coefficients<double> (design))
{
}

void BandBiquad::reset() noexcept
{
    first = {};
    second = {};
}

template <typename V>
void BandBiquad::run (double* const* channels, int numSamples) noexcept
{
    const double* c = coefficients->getRawCoefficients();
    const V b0 = same<V> (c[0]), b1 = same<V> (c[1]), b2 = same<V> (c[2]), a1 = same<V> (c[3]), a2 = same<V> (c[4]);
    V s1 = lanesOf<V> (first.data()), s2 = lanesOf<V> (second.data());

    for (int i = 0; i < numSamples; ++i)
    {
        // The input is loaded before the output overwrites the same slot in place.
        const V input = lanesAt<V> (channels, i);
        const V output = (input * b0) + s1;
        spreadAt (output, channels, i);
        s1 = (input * b1) - (output * a1) + s2;
        s2 = (input * b2) - (output * a2);
    }

    spread (s1, first.data());
    spread (s2, second.data());

    // Tiny (or non-finite) states become zero at the end of each block, as in juce's filter.
    for (auto* state : { &first, &second })
        for (int lane = 0; lane < laneCount<V>; ++lane)
            if (! ((*state)[(size_t) lane] < -1.0e-8f || (*state)[(size_t) lane] > 1.0e-8f))
                (*state)[(size_t) lane] = 0.0;
}

void BandBiquad::process (double* left, double* right, int numSamples) noexcept
{
    double* channels[] { left, right };
    // A null right selects the one-lane run, which touches only channels[0].
    if (right != nullptr)
        run<DoublePair> (channels, numSamples);
    else
        run<double> (channels, numSamples);
}
