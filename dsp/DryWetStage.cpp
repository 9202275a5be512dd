#include "dsp/DryWetStage.h"

#include <algorithm>

DryWetStage::DryWetStage()
{
    wetBuffer.clear();
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetLatency (0.0);
}

void DryWetStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    wetBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));
    wetBuffer.clear();

    // Settings requested so far reach the mixer before it is prepared, so that it starts at them
    // without a ramp.
    applyRequests();

    // The mixer's dry store must hold at least one sample for the block loop in mixInto to advance.
    auto mixerSpec = spec;
    mixerSpec.maximumBlockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);
    mixer.reset();
    mixer.prepare (mixerSpec);

    preparedChannels = static_cast<int> (spec.numChannels);
    preparedBlockSize = static_cast<int> (mixerSpec.maximumBlockSize);
}

void DryWetStage::setMixingRule (int rule) noexcept
{
    requestedRule = rule;
}

void DryWetStage::setDryProportion (float dry) noexcept
{
    const double wet = static_cast<double> (1.0f - dry);
    // NaN counts as fully dry.
    requestedWetProportion = wet > 0.0 ? std::min (wet, 1.0) : 0.0;
}

void DryWetStage::applyRequests() noexcept
{
    const int rule = requestedRule;
    if (rule != appliedRule)
    {
        mixer.setMixingRule (static_cast<juce::dsp::DryWetMixingRule> (rule));
        appliedRule = rule;
    }

    const double wet = requestedWetProportion;
    if (wet != appliedWetProportion)
    {
        mixer.setWetMixProportion (wet);
        appliedWetProportion = wet;
    }
}

void DryWetStage::mixInto (juce::AudioBuffer<double>& io) noexcept
{
    applyRequests();

    jassert (preparedChannels > 0);
    if (preparedChannels <= 0)
        return;

    // The mixer's dry store has the prepared channel count; only channels that io, wetBuffer and
    // that store all have are mixed. A block longer than the prepared size is mixed in pieces of
    // that size, which the mixer handles exactly as successive blocks.
    jassert (io.getNumChannels() == wetBuffer.getNumChannels() && io.getNumSamples() == wetBuffer.getNumSamples());
    jassert (io.getNumChannels() <= preparedChannels);

    const auto channels = static_cast<size_t> (std::min ({ io.getNumChannels(), wetBuffer.getNumChannels(), preparedChannels }));
    const auto numSamples = static_cast<size_t> (std::min (io.getNumSamples(), wetBuffer.getNumSamples()));
    const auto pieceSize = static_cast<size_t> (preparedBlockSize);

    if (channels > 0)
    {
        const juce::dsp::AudioBlock<const double> dry (io.getArrayOfReadPointers(), channels, numSamples);
        juce::dsp::AudioBlock<double> wet (wetBuffer.getArrayOfWritePointers(), channels, numSamples);

        for (size_t start = 0; start < numSamples; start += pieceSize)
        {
            const auto length = std::min (pieceSize, numSamples - start);
            mixer.pushDrySamples (dry.getSubBlock (start, length));
            mixer.mixWetSamples (wet.getSubBlock (start, length));
        }
    }

    // Storage is reused: io already has wetBuffer's size in normal operation.
    io.makeCopyOf (wetBuffer, true);
}
