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

    // Whatever arrived between the prepare and this first block after it (a host that restores
    // a project or a preset once it has prepared, the host tempo read just above) is part of the
    // settings the engine starts from: nothing glides toward it. After a pause (the same rate and
    // layout prepared again) with nothing new, the glides go on instead.
    if (firstBlockAfterPrepare.exchange (false, std::memory_order_relaxed)
        && settingsChanged.load (std::memory_order_relaxed))
        settleEngine();
    settingsChanged.store (false, std::memory_order_relaxed);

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

void PluginProcessor::settleEngine() noexcept
{
    delayModule->settleGlides();
    reverbModule->settleGlides();
    dryWetStage->settle();
    wetGain->settle();
    outputGain->settle();
}

void PluginProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // The modules' flush steps are timed by the audio processed, on or off, bypassed or not.
    delayModule->advanceFlush (numSamples);
    reverbModule->advanceFlush (numSamples);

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

void PluginProcessor::delayDry (juce::AudioBuffer<double>& buffer, DryLine line) noexcept
{
    // The dry signal is delayed by the latency the host is told of: the processor's own
    // oversampling and that of each module that counts. Every line is fed on every block, counted
    // or not, so that one that starts to count (oversampling switched on, a module powered)
    // already holds the recent signal instead of silence or audio from long ago.
    const bool oversampled = isOn (Param::oversampling);
    const bool parallel = isOn (Param::processingType);
    const bool delayOn = isOn (Param::bbdPower), reverbOn = isOn (Param::revPower);

    // In parallel the two modules' latencies are one (the managers share one design) and the
    // delay module's line carries it whichever module runs, so that switching one module off while
    // the other runs leaves the dry signal untouched.
    (oversampling.*line)->delayChannels (buffer, oversampled);
    (delayModule->getOversampling().*line)->delayChannels (buffer, oversampled && (delayOn || (parallel && reverbOn)));
    (reverbModule->getOversampling().*line)->delayChannels (buffer, oversampled && reverbOn && ! parallel);
}

void PluginProcessor::processDoubleBlock (juce::AudioBuffer<double>& block) noexcept
{
    copyInto (dryCopy, block);
    delayDry (dryCopy, &OversamplingManager::bypassDryLine);

    const bool bypassed = isOn (Param::bypass);
    if (bypassed)
    {
        // The chain runs on silence, but the mix's dry lines go on carrying the input, so that
        // leaving bypass mixes the input delayed by the latency, as the bypass copy was.
        delayDry (block, &OversamplingManager::mixDryLine);
        block.clear();
    }

    updateInputMeters (block);
    processChain (block, ! bypassed);
    updateOutputMeters (block);

    if (bypassed)
        copyInto (block, dryCopy);
}

void PluginProcessor::processChain (juce::AudioBuffer<double>& block, bool delayMixDry) noexcept
{
    copyInto (chainBuffer, block);

    if (delayMixDry)
        delayDry (block, &OversamplingManager::mixDryLine);

    runModules();

    if (isOn (Param::oversampling))
        oversampling.processOversampled (chainBuffer, [this] (juce::dsp::AudioBlock<double>& b) { processSaturation (b); });
    else
    {
        oversampling.rest();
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
    const bool oversampled = isOn (Param::oversampling);

    // A module that is off still feeds its own dry line with what would be its input (a running
    // module feeds it itself), so that the line holds the recent signal whenever it is used.
    if (isOn (Param::processingType))
    {
        copyInto (parallelCopyA, chainBuffer);
        copyInto (parallelCopyB, chainBuffer);

        // With oversampling a module's output is late by its manager's latency. A copy whose
        // module is off is delayed by the other module's latency (the managers share one
        // design, so the off module's own dry line carries exactly that delay), keeping the two
        // halves aligned with each other and with the dry path.
        if (! delayOn)
            delayModule->getOversampling().ownDryLine->delayChannels (parallelCopyA, oversampled && reverbOn);
        if (! reverbOn)
            reverbModule->getOversampling().ownDryLine->delayChannels (parallelCopyB, oversampled && delayOn);

        const int n = parallelCopyA.getNumSamples();
        if (delayOn)
            delayModule->process (parallelCopyA);
        else
            delayModule->rest (n);
        if (reverbOn)
            reverbModule->process (parallelCopyB);
        else
            reverbModule->rest (n);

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

    const auto runDelay = [&]
    {
        if (delayOn)
        {
            delayModule->process (chainBuffer);
            return;
        }
        delayModule->getOversampling().ownDryLine->delayChannels (chainBuffer, false);
        delayModule->rest (chainBuffer.getNumSamples());
    };
    const auto runReverb = [&]
    {
        if (reverbOn)
        {
            reverbModule->process (chainBuffer);
            return;
        }
        reverbModule->getOversampling().ownDryLine->delayChannels (chainBuffer, false);
        reverbModule->rest (chainBuffer.getNumSamples());
    };

    if (getMirror (Param::moduleOrder) < 0.5f)
    {
        runDelay();
        runReverb();
    }
    else
    {
        runReverb();
        runDelay();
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
