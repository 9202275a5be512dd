#include "core/PluginProcessor.h"
#include "dsp/dynamics/LevelMath.h"

// The audio path. Runs on the host's audio thread: every buffer it touches was sized in
// prepareToPlay, so nothing here allocates, locks or throws.

namespace
{
// Points a prepared buffer at the first numSamples of its storage without reallocating.
void useLength (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples) noexcept
{
    buffer.setSize (numChannels, numSamples, false, false, true);
}

void copyInto (juce::AudioBuffer<double>& dest, const juce::AudioBuffer<double>& source) noexcept
{
    useLength (dest, source.getNumChannels(), source.getNumSamples());
    for (int c = 0; c < source.getNumChannels(); ++c)
        dest.copyFrom (c, 0, source, c, 0, source.getNumSamples());
}
} // namespace

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // 1. Host tempo; a new tempo re-applies the delay clock.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm))
                {
                    const double tempo = juce::jlimit (20.0, 3000.0, *bpm);
                    hostBpm = tempo;
                    if (tempo != previousHostBpm)
                    {
                        parameterChanged (ParamIds::clockRate, getMirror (Param::clockRate));
                        previousHostBpm = tempo;
                    }
                }

    const int numSamples = buffer.getNumSamples();
    delayModule->advanceMix (numSamples);

    juce::ScopedNoDenormals noDenormals;

    consumeMeterAdvance();

    if (numSamples == 0)
    {
        snapMetersToRest();
        publishReadings();
        return;
    }

    // Before the first prepare nothing is sized for the modules: pass the audio through.
    if (! prepared.load (std::memory_order_acquire))
        return;

    // A block longer than the prepared size is processed in pieces of at most that size, so the
    // oversamplers and mixers never run past what they were prepared for.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processChunk (buffer, start, juce::jmin (preparedBlockSize, numSamples - start));

    publishReadings();
}

void PluginProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const int channels = juce::jmin (buffer.getNumChannels(), preparedChannels,
                                     juce::jmax (1, getMainBusNumInputChannels()));
    useLength (hostBlock, channels, numSamples);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c, startSample);
        double* out = hostBlock.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            out[i] = (double) in[i];
    }

    processDoubleBlock (hostBlock);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* out = buffer.getWritePointer (c, startSample);
        if (c >= hostBlock.getNumChannels())
        {
            juce::FloatVectorOperations::clear (out, numSamples);
            continue;
        }
        const double* in = hostBlock.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
            out[i] = (float) in[i];
    }
}

void PluginProcessor::processDoubleBlock (juce::AudioBuffer<double>& block) noexcept
{
    copyInto (dryCopy, block);

    if (isOn (Param::oversampling))
    {
        oversampling.bypassDryLine->delayChannels (dryCopy);
        const bool parallel = isOn (Param::processingType);
        const bool delayOn = isOn (Param::bbdPower), reverbOn = isOn (Param::revPower);
        if (delayOn)
            delayModule->getOversampling().bypassDryLine->delayChannels (dryCopy);
        if (reverbOn && ! (parallel && delayOn))
            reverbModule->getOversampling().bypassDryLine->delayChannels (dryCopy);
    }

    const bool bypassed = isOn (Param::bypass);
    if (bypassed)
        block.clear();

    updateInputMeters (block);
    processChain (block);
    updateOutputMeters (block);

    if (bypassed)
        copyInto (block, dryCopy);
}

void PluginProcessor::processChain (juce::AudioBuffer<double>& block) noexcept
{
    copyInto (chainBuffer, block);

    if (isOn (Param::oversampling))
    {
        oversampling.mixDryLine->delayChannels (block);
        const bool parallel = isOn (Param::processingType);
        const bool delayOn = isOn (Param::bbdPower), reverbOn = isOn (Param::revPower);
        if (delayOn)
            delayModule->getOversampling().mixDryLine->delayChannels (block);
        if (reverbOn && ! (parallel && delayOn))
            reverbModule->getOversampling().mixDryLine->delayChannels (block);
    }

    runModules();

    if (isOn (Param::oversampling))
        oversampling.processOversampled (chainBuffer, [this] (juce::dsp::AudioBlock<double>& b) { processSaturation (b); });
    else
    {
        juce::dsp::AudioBlock<double> whole (chainBuffer);
        processSaturation (whole);
    }

    wetGain->apply (chainBuffer);

    if (outputDuckerOn.load (std::memory_order_relaxed) != 0)
        processOutputDucker (block, chainBuffer);

    measureClipper();

    dryWetStage->mixInto (block, chainBuffer);

    outputGain->apply (block);

    if (isOn (Param::polarity))
        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::negate (block.getWritePointer (c), block.getReadPointer (c), block.getNumSamples());
}

void PluginProcessor::runModules() noexcept
{
    const bool delayOn = isOn (Param::bbdPower), reverbOn = isOn (Param::revPower);

    if (isOn (Param::processingType))
    {
        copyInto (parallelCopyA, chainBuffer);
        copyInto (parallelCopyB, chainBuffer);
        if (delayOn)
            delayModule->process (parallelCopyA);
        if (reverbOn)
            reverbModule->process (parallelCopyB);

        // With oversampling a module's output is late by its manager's latency. A copy whose
        // module is off is delayed by the other module's latency (the managers share one
        // design, so the off module's own dry line carries exactly that delay), keeping the two
        // halves aligned with each other and with the dry path.
        if (isOn (Param::oversampling))
        {
            if (delayOn && ! reverbOn)
                reverbModule->getOversampling().ownDryLine->delayChannels (parallelCopyB);
            else if (reverbOn && ! delayOn)
                delayModule->getOversampling().ownDryLine->delayChannels (parallelCopyA);
        }

        const int n = parallelCopyA.getNumSamples();
        useLength (chainBuffer, parallelCopyA.getNumChannels(), n);
        for (int c = 0; c < parallelCopyA.getNumChannels(); ++c)
        {
            const double* a = parallelCopyA.getReadPointer (c);
            const double* b = c < parallelCopyB.getNumChannels() ? parallelCopyB.getReadPointer (c) : nullptr;
            double* out = chainBuffer.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                out[i] = a[i] * 0.5 + (b != nullptr ? b[i] * 0.5 : 0.0);
        }
        return;
    }

    if (getMirror (Param::moduleOrder) < 0.5f)
    {
        if (delayOn) delayModule->process (chainBuffer);
        if (reverbOn) reverbModule->process (chainBuffer);
    }
    else
    {
        if (reverbOn) reverbModule->process (chainBuffer);
        if (delayOn) delayModule->process (chainBuffer);
    }
}

void PluginProcessor::processSaturation (juce::dsp::AudioBlock<double>& block) noexcept
{
    wetSaturation->processBlock (block);
}

void PluginProcessor::measureClipper() noexcept
{
    const double before = LevelMath::decibels (LevelMath::meanRms (chainBuffer));
    clipper->process (chainBuffer);
    const double after = LevelMath::decibels (LevelMath::meanRms (chainBuffer));
    const double reduction = before - after;

    clipGainReduction.skip (chainBuffer.getNumSamples());
    if (reduction > clipGainReduction.getCurrentValue())
        clipGainReduction.setCurrentAndTargetValue (reduction);
    else if (reduction != clipGainReduction.getTargetValue())
        clipGainReduction.setTargetValue (reduction);
}
