/*
 * Blends a wet signal into a dry one with the gains of one of JUCE's dry/wet mixing laws, gliding
 * linearly to new gains over 50 ms. Setters only store requests. applyRequests moves them to the
 * applied rule and proportion at prepare, at settle and at the start of each mixInto, and retarget
 * turns those into the two smoothers' targets. mixInto checks the buffer shapes and passes the
 * per-sample work to blend. prepare must run first, or mixInto returns without touching io.
 */
#include "dsp/stages/DryWetStage.h"

#include <algorithm>
#include <cmath>

namespace
{
// How long the gains glide to new targets.
constexpr double glideSeconds = 0.05;

struct Gains
{
    double dry, wet;
};

// The gains of each law for a wet proportion of 0 ... 1, computed as juce's mixer computes them.
Gains gainsFor (int rule, double mix) noexcept
{
    constexpr double pi = juce::MathConstants<double>::pi;
    // A rule value outside the enum's cases falls to default, where each side is at most 0.5. At
    // mix 0.25, balanced gives dry 2 × min(0.5, 0.75) = 1.0 and wet 0.5, linear gives 0.75 and
    // 0.25, and sin3dB at 0.5 gives about 0.707 on both sides.
    switch (static_cast<juce::dsp::DryWetMixingRule> (rule))
    {
        case juce::dsp::DryWetMixingRule::balanced:
            return { 2.0 * juce::jmin (0.5, 1.0 - mix), 2.0 * juce::jmin (0.5, mix) };
        case juce::dsp::DryWetMixingRule::linear:
            return { 1.0 - mix, mix };
        case juce::dsp::DryWetMixingRule::sin3dB:
            return { std::sin (0.5 * pi * (1.0 - mix)), std::sin (0.5 * pi * mix) };
        case juce::dsp::DryWetMixingRule::sin4p5dB:
            return { std::pow (std::sin (0.5 * pi * (1.0 - mix)), 1.5), std::pow (std::sin (0.5 * pi * mix), 1.5) };
        case juce::dsp::DryWetMixingRule::sin6dB:
            return { std::pow (std::sin (0.5 * pi * (1.0 - mix)), 2.0), std::pow (std::sin (0.5 * pi * mix), 2.0) };
        case juce::dsp::DryWetMixingRule::squareRoot3dB:
            return { std::sqrt (1.0 - mix), std::sqrt (mix) };
        case juce::dsp::DryWetMixingRule::squareRoot4p5dB:
            return { std::pow (std::sqrt (1.0 - mix), 1.5), std::pow (std::sqrt (mix), 1.5) };
        default:
            return { juce::jmin (0.5, 1.0 - mix), juce::jmin (0.5, mix) };
    }
}
} // namespace

DryWetStage::DryWetStage()
{
    wetBuffer.clear();
    // The gains start at rule 0, fully wet. reset then sets the glide length for the default rate
    // and puts each gain at its target at once.
    retarget();
    dryGain.reset (sampleRate, glideSeconds);
    wetGain.reset (sampleRate, glideSeconds);
}

void DryWetStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    wetBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));
    wetBuffer.clear();

    // The same rate and channel count again: the gains glide on as they were.
    if (preparedChannels > 0 && spec.sampleRate == sampleRate && static_cast<int> (spec.numChannels) == preparedChannels)
        return;

    // The gains start at the settings requested so far, without a glide.
    applyRequests();
    sampleRate = spec.sampleRate;
    retarget();
    // At the new rate reset sets the glide length in samples and jumps each gain to its target.
    dryGain.reset (sampleRate, glideSeconds);
    wetGain.reset (sampleRate, glideSeconds);

    // Set last, because mixInto does nothing while this is 0.
    preparedChannels = static_cast<int> (spec.numChannels);
}

void DryWetStage::settle() noexcept
{
    applyRequests();
    dryGain.setCurrentAndTargetValue (dryGain.getTargetValue());
    wetGain.setCurrentAndTargetValue (wetGain.getTargetValue());
}

void DryWetStage::setMixingRule (int rule) noexcept
{
    requestedRule = rule;
}

void DryWetStage::setDryProportion (float dry) noexcept
{
    // The subtraction is done in single precision before widening. Dry 0.25 gives wet 0.75, dry -1
    // gives 2, which is limited to 1, and dry 2 gives -1, which becomes 0.
    const double wet = static_cast<double> (1.0f - dry);
    // NaN counts as fully dry.
    requestedWetProportion = wet > 0.0 ? std::min (wet, 1.0) : 0.0;
}

void DryWetStage::retarget() noexcept
{
    const auto gains = gainsFor (appliedRule, appliedWetProportion);
    dryGain.setTargetValue (gains.dry);
    wetGain.setTargetValue (gains.wet);
}

void DryWetStage::applyRequests() noexcept
{
    // Each atomic is read once, so the comparison and the assignment use the same values even if a
    // setter runs in between.
    const int rule = requestedRule;
    const double wet = requestedWetProportion;
    if (rule != appliedRule || wet != appliedWetProportion)
    {
        appliedRule = rule;
        appliedWetProportion = wet;
        retarget();
    }
}

void DryWetStage::blend (const juce::AudioBuffer<double>& dry, const juce::AudioBuffer<double>& wet,
                         juce::AudioBuffer<double>& out, int channels, int numSamples) noexcept
{
    // With both gains at rest, the targets serve as fixed gains. dry and out may be one buffer,
    // since each sample is read before it is written at the same index.
    if (! dryGain.isSmoothing() && ! wetGain.isSmoothing())
    {
        const double d = dryGain.getTargetValue(), w = wetGain.getTargetValue();
        for (int c = 0; c < channels; ++c)
        {
            const double* x = dry.getReadPointer (c);
            const double* y = wet.getReadPointer (c);
            double* o = out.getWritePointer (c);
            for (int i = 0; i < numSamples; ++i)
                o[i] = y[i] * w + x[i] * d;
        }
        return;
    }

    // While a gain glides it steps once per sample, the same step for every channel.
    constexpr int stretch = 256;
    double d[stretch], w[stretch];
    // Gains are drawn in runs of at most 256 so they fit on the stack. For example, 600 samples go
    // as 256, 256 and 88.
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            w[i] = wetGain.getNextValue();
            d[i] = dryGain.getNextValue();
        }
        for (int c = 0; c < channels; ++c)
        {
            const double* x = dry.getReadPointer (c, start);
            const double* y = wet.getReadPointer (c, start);
            double* o = out.getWritePointer (c, start);
            for (int i = 0; i < n; ++i)
                o[i] = y[i] * w[i] + x[i] * d[i];
        }
    }
}

void DryWetStage::mixInto (juce::AudioBuffer<double>& io, const juce::AudioBuffer<double>& wet) noexcept
{
    applyRequests();

    jassert (preparedChannels > 0);
    if (preparedChannels <= 0)
        return;

    // Only channels that io, wet and the prepared layout all have are blended; the rest of wet
    // passes as it is.
    jassert (io.getNumChannels() == wet.getNumChannels() && io.getNumSamples() == wet.getNumSamples());
    jassert (io.getNumChannels() <= preparedChannels);
    const int channels = std::min ({ io.getNumChannels(), wet.getNumChannels(), preparedChannels });
    // Capped by both lengths so blend never reads past either buffer.
    const int numSamples = std::min (io.getNumSamples(), wet.getNumSamples());

    if (io.getNumChannels() == wet.getNumChannels() && io.getNumSamples() == wet.getNumSamples())
    {
        blend (io, wet, io, channels, numSamples);
        // Channels of io past the prepared count take wet unblended.
        for (int c = channels; c < wet.getNumChannels(); ++c)
            io.copyFrom (c, 0, wet, c, 0, numSamples);
        return;
    }

    // Other shapes: blended in the wet buffer, whose shape io then takes.
    if (&wet != &wetBuffer)
        wetBuffer.makeCopyOf (wet, true);
    // When wet is wetBuffer itself, it is blended in place without a copy.
    blend (io, wetBuffer, wetBuffer, channels, numSamples);
    io.makeCopyOf (wetBuffer, true);
}
