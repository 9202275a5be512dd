#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Vst3Sdk.h"

#include <memory>
#include <optional>

namespace k746host
{
// How the host runs the plug-in: one main bus in and out with the same channel set.
struct ProcessSpec
{
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    juce::AudioChannelSet channels = juce::AudioChannelSet::stereo();
};

// One instance of the built plug-in, loaded and driven only through JUCE's VST3 hosting, as a
// DAW drives it. Everything goes through the VST3 component and edit controller; nothing here
// sees the plug-in's own classes.
class HostedPlugin
{
public:
    // Loads a fresh instance from the bundle; null (with the loader's message in error) when the
    // bundle does not load.
    static std::unique_ptr<HostedPlugin> load (juce::String& error);

    ~HostedPlugin();

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

    //==============================================================================
    // Parameters, addressed by the plug-in's string id. The host only knows the VST3 parameter
    // id, which JUCE derives from the string id, so a parameter missing here is one whose id the
    // host cannot find either.
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;
    juce::AudioProcessorParameter& parameter (const juce::String& id) const;

    // Plain values are converted with the parameter's expected range (see ExpectedParameters).
    void setValue (const juce::String& id, float plainValue);
    float value (const juce::String& id) const;
    juce::String textFor (const juce::String& id, float plainValue) const;
    float valueForText (const juce::String& id, const juce::String& text) const;

    //==============================================================================
    // Bus layouts and processing.
    bool supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const;

    // Applies the layout and prepares the plug-in; false when the plug-in refuses the layout.
    bool prepare (const ProcessSpec& spec);
    void release();

    // Runs the input through the plug-in in blocks of at most blockSize samples (the last one
    // may be shorter) and returns the output. The spec given to prepare must allow blockSize.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int blockSize);

    // Runs one block in place, as a host's audio callback does. The block has the prepared
    // layout's channel count and at most the prepared maximum of samples.
    void processBlock (juce::AudioBuffer<float>& block);

    // Announces blocks of up to maxSamples through the VST3 processor's setupProcessing while
    // the plug-in stays active. JUCE's wrapper then sizes its own buffers for them but does not
    // prepare the processor again, so the processor meets blocks longer than it was prepared
    // for, as it does in hosts that change their block size without deactivating.
    bool announceLongerBlocks (int maxSamples);

    // The tempo the host's transport reports with every following block (the play head also
    // reports the samples processed so far as its position); nullopt removes the play head.
    void setHostTempo (std::optional<double> bpm);

    //==============================================================================
    // Readings a DAW takes from the VST3 interfaces.
    Steinberg::Vst::IComponent* component() const;
    int latencySamples() const;
    // The plug-in reports a latency change from its own message thread a little after the block
    // that delivered the change: polls until the host reads the expected latency (and at least
    // long enough for a pending change to have been reported) or timeoutMs passes, and returns
    // the last reading.
    int waitForLatency (int expected, int timeoutMs = 2000) const;
    juce::uint32 tailSamples() const;
    int eventBusCount (Steinberg::Vst::BusDirection direction) const;

    template <typename Interface>
    Steinberg::FUnknownPtr<Interface> componentInterface() const
    {
        return Steinberg::FUnknownPtr<Interface> (component());
    }

    //==============================================================================
    // Milliseconds since this instance was created (its modules run timed steps from then on).
    double millisecondsSinceLoad() const;

    //==============================================================================
    // State as the host saves it in a project and hands it back when the project is opened.
    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

private:
    explicit HostedPlugin (std::unique_ptr<juce::AudioPluginInstance>);

    class TransportPlayHead;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ProcessSpec prepared;
    bool isPrepared = false;
    int longestBlock = 0; // the prepared maximum unless announceLongerBlocks raised it
    std::unique_ptr<TransportPlayHead> playHead;
    const double loadedAtMs;
};

// A deterministic test signal: a different sine per channel plus a slow ramp, so swapped,
// dropped or shifted channels all show.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate);
} // namespace k746host
