#include "dsp/stages/OversamplingManager.h"

#include <algorithm>

OversamplingManager::OversamplingManager()
    : ownDryLine (std::make_unique<LatencyDelayLine> (lineCapacity)),
      mixDryLine (std::make_unique<LatencyDelayLine> (lineCapacity)),
      bypassDryLine (std::make_unique<LatencyDelayLine> (lineCapacity)),
      oversampler (makeOversampler (minimumOversamplerChannels))
{
    oversampler->reset();
    oversamplerLatency = oversampler->getLatencyInSamples();
    jassert (static_cast<int> (oversamplerLatency.load()) <= lineCapacity);
}

std::unique_ptr<HalfBandOversampler> OversamplingManager::makeOversampler (size_t numChannels)
{
    // Two times, one half-band equiripple FIR stage at maximum quality, no integer-latency delay:
    // JUCE's design and arithmetic, without shifting the filter histories every sample.
    return std::make_unique<HalfBandOversampler> (numChannels);
}

void OversamplingManager::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const bool sameLayout = oversamplerBlockSize > 0 && newSpec.sampleRate == spec.sampleRate
                            && newSpec.numChannels == spec.numChannels;
    spec = newSpec;

    if (! sameLayout)
    {
        ownDryLine->prepare (spec);
        mixDryLine->prepare (spec);
        bypassDryLine->prepare (spec);
    }

    // The filter stages size their state for the channel count given at construction; a wider
    // layout needs a new oversampler (same filters, same latency).
    if (spec.numChannels > oversamplerChannels)
    {
        oversamplerChannels = spec.numChannels;
        oversampler = makeOversampler (oversamplerChannels);
        oversamplerLatency = oversampler->getLatencyInSamples();
    }

    // At least one sample, so that the processing below always advances.
    oversamplerBlockSize = std::max<size_t> (1, spec.maximumBlockSize);
    oversampler->initProcessing (oversamplerBlockSize);
    if (! sameLayout)
        oversampler->reset();

    updateFactorAndLatency();
}

void OversamplingManager::setEnabled (bool on) noexcept
{
    enabled = on;
    updateFactorAndLatency();
}

void OversamplingManager::updateFactorAndLatency() noexcept
{
    const int newLatency = enabled ? static_cast<int> (oversamplerLatency.load()) : 0;

    if (newLatency != latency)
    {
        ownDryLine->setLatencyDelay (newLatency, -1);
        mixDryLine->setLatencyDelay (newLatency, -1);
        bypassDryLine->setLatencyDelay (newLatency, -1);
        latency = newLatency;
    }
}

void OversamplingManager::processOversampled (juce::AudioBuffer<double>& buffer,
                                              const std::function<void (juce::dsp::AudioBlock<double>&)>& step) noexcept
{
    jassert (step != nullptr);
    jassert (static_cast<size_t> (buffer.getNumChannels()) <= oversamplerChannels);

    // Before the first prepare the oversampler has no buffers at all.
    if (step == nullptr || oversamplerBlockSize == 0)
        return;

    // Channels beyond those the filter stages were built for are left untouched.
    const auto channels = std::min (static_cast<size_t> (buffer.getNumChannels()), oversamplerChannels);
    const auto total = static_cast<size_t> (buffer.getNumSamples());

    if (channels == 0)
        return;

    if (filtersStale)
    {
        oversampler->reset();
        filtersStale = false;
    }

    juce::dsp::AudioBlock<double> whole (buffer.getArrayOfWritePointers(), channels, total);

    for (size_t start = 0; start < total; start += oversamplerBlockSize)
    {
        auto block = whole.getSubBlock (start, std::min (oversamplerBlockSize, total - start));
        // The stages' buffers may have more channels than the block; the step sees only the block's.
        auto up = oversampler->processSamplesUp (block).getSubsetChannelBlock (0, channels);
        step (up);
        oversampler->processSamplesDown (block);
    }
}
