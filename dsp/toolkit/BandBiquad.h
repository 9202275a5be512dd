#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// A second-order filter for one or two channels with the arithmetic of juce::dsp::IIR::Filter
// (transposed direct form II, its order of operations, and its end-of-block snap of tiny states to
// zero), so that it gives that filter's samples bit for bit. Two channels run side by side, one
// lane each. The coefficient set is shared and may be rewritten in place between blocks.
class BandBiquad
{
public:
    explicit BandBiquad (const std::array<double, 6>& design);

    juce::dsp::IIR::Coefficients<double>& getCoefficients() noexcept { return *coefficients; }
    const juce::dsp::IIR::Coefficients<double>& getCoefficients() const noexcept { return *coefficients; }

    // Clears both channels' state.
    void reset() noexcept;

    // Filters left (and right, unless it is null) in place.
    void process (double* left, double* right, int numSamples) noexcept;

private:
    template <typename V>
    void run (double* const* channels, int numSamples) noexcept;

    juce::dsp::IIR::Coefficients<double>::Ptr coefficients;
    alignas (16) std::array<double, 2> first {};  // state per channel
    alignas (16) std::array<double, 2> second {};
};
