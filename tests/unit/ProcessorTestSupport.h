#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "TestSupport.h"
#include "core/PluginProcessor.h"

#include <optional>
#include <vector>

namespace k746test
{
// A processor on a fresh documents root, with its noise seeded so runs repeat exactly.
struct ProcessorFixture
{
    explicit ProcessorFixture (bool mono = false)
    {
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (layout);
        }
        processor->dspContext.fixRandomSeed (1234);
    }

    PluginProcessor& operator*() { return *processor; }
    PluginProcessor* operator->() { return processor.get(); }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void prepare (double rate = 48000.0, int blockSize = 512) { processor->prepareToPlay (rate, blockSize); }

    // Modules off, no saturation, nothing else in the way: the chain passes signals below the
    // clipper's knee unchanged.
    void makeTransparent()
    {
        set (ParamIds::bbdPower, 0.0f);
        set (ParamIds::revPower, 0.0f);
        set (ParamIds::wetSat, 0.0f);
    }

    // Processes the whole buffer in blocks of the given size.
    void process (juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            processor->processBlock (view, midi);
        }
    }

    TempDocumentsRoot documentsRoot;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
};

// A parameter set to a value at a moment of a run, as automation sets it.
struct TimedChange
{
    double atSeconds;
    const juce::String& id;
    float value;
};

// Processes the buffer in blocks, making each change before the first block that starts at or
// after its moment; afterBlock (start, numSamples) runs after each block.
template <typename AfterBlock>
void processWithChanges (ProcessorFixture& f, juce::AudioBuffer<float>& audio, double rate, int blockSize,
                         const std::vector<TimedChange>& changes, AfterBlock&& afterBlock)
{
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        while (next < changes.size() && changes[next].atSeconds * rate <= start)
        {
            f.set (changes[next].id, changes[next].value);
            ++next;
        }
        const int n = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        f->processBlock (view, midi);
        afterBlock (start, n);
    }
}

// A host transport that reports a tempo with every block, or none.
struct FixedTempoPlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// A parameter's plain value as the parameter tree holds it.
inline float parameterValue (PluginProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameterTree.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline juce::AudioBuffer<float> impulse (int channels, int length, int at = 0, float height = 0.5f)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    for (int c = 0; c < channels; ++c)
        b.setSample (c, at, height);
    return b;
}

inline juce::AudioBuffer<float> sine (int channels, int length, double rate, double hz, float amplitude)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + c));
    return b;
}

// Index of the largest magnitude in a channel.
inline int peakIndex (const juce::AudioBuffer<float>& b, int channel)
{
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;
    return best;
}
} // namespace k746test
