/*
 * Drives one VST3 instance of the plug-in through JUCE's hosting layer. load creates it from the
 * bundle; prepare applies the bus layout and calls prepareToPlay; process or processBlock then
 * feed it audio, advancing an optional fixed-tempo play head by each block's length. Parameters
 * are named by string id, found through the numeric VST3 id and converted between plain and
 * normalised values with the expected ranges. Latency, tail and event-bus readings go straight to
 * the VST3 component, which a JUCE extensions visitor finds.
 */
#include "HostedPlugin.h"

#include "ExpectedParameters.h"
#include "PluginBundle.h"

#include <gtest/gtest.h>

namespace k746host
{
// A transport that stands still at one tempo; its position is the number of samples the host
// has processed.
class HostedPlugin::TransportPlayHead : public juce::AudioPlayHead
{
public:
    explicit TransportPlayHead (double tempo) : bpm (tempo) {}

    // Time in seconds stays 0 and playing is always true; only the sample position moves between
    // calls.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samplesPlayed);
        info.setTimeInSeconds (0.0);
        info.setIsPlaying (true);
        return info;
    }

    // Called after each block, so during processBlock the plug-in reads the position of that
    // block's first sample.
    void advance (int numSamples) noexcept { samplesPlayed += numSamples; }

private:
    const double bpm;
    juce::int64 samplesPlayed = 0;
};

std::unique_ptr<HostedPlugin> HostedPlugin::load (juce::String& error)
{
    const auto& description = PluginBundle::description();
    // A default spec supplies 48000 Hz and 512 samples for creation only; prepare later applies
    // the layout and rate a test asks for.
    const ProcessSpec defaults;
    auto instance = PluginBundle::format().createInstanceFromDescription (description, defaults.sampleRate,
                                                                          defaults.maximumBlockSize, error);
    if (instance == nullptr)
        return nullptr;
    // new is used instead of make_unique because the constructor is private.
    return std::unique_ptr<HostedPlugin> (new HostedPlugin (std::move (instance)));
}

// loadedAtMs is taken after the instance exists, so it is no earlier than the plug-in's creation,
// and waits counted from it can only run long.
HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance)
    : plugin (std::move (instance)),
      loadedAtMs (juce::Time::getMillisecondCounterHiRes())
{
}

HostedPlugin::~HostedPlugin()
{
    release();
    // playHead is declared after plugin and so is destroyed first; the plug-in must stop pointing
    // at it before that happens.
    plugin->setPlayHead (nullptr);
}

double HostedPlugin::millisecondsSinceLoad() const
{
    return juce::Time::getMillisecondCounterHiRes() - loadedAtMs;
}

//==============================================================================
juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& id) const
{
    // Compared as a decimal string, the form of getParameterID on hosted parameters; parameters
    // that are not HostedAudioProcessorParameter are skipped.
    const auto wanted = juce::String (vst3ParamIdFor (id));
    for (auto* p : plugin->getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withId->getParameterID() == wanted)
                return p;
    return nullptr;
}

juce::AudioProcessorParameter& HostedPlugin::parameter (const juce::String& id) const
{
    auto* p = findParameter (id);
    if (p == nullptr)
    {
        // ADD_FAILURE records the failure and returns, so the caller still receives a reference.
        ADD_FAILURE() << "the host finds no parameter " << id;
        // A stand-in keeps the failing test running to its other checks.
        static juce::AudioParameterFloat missing { juce::ParameterID { "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f };
        return missing;
    }
    return *p;
}

void HostedPlugin::setValue (const juce::String& id, float plainValue)
{
    // The value is normalised with the expected range, not a range read from the plug-in, then
    // written through setValueNotifyingHost as a host's automation write would be.
    parameter (id).setValueNotifyingHost (expectedParameter (id).toNormalised (plainValue));
}

float HostedPlugin::value (const juce::String& id) const
{
    return expectedParameter (id).toPlain (parameter (id).getValue());
}

juce::String HostedPlugin::textFor (const juce::String& id, float plainValue) const
{
    // 1024 is the maximum length passed to getText.
    return parameter (id).getText (expectedParameter (id).toNormalised (plainValue), 1024);
}

float HostedPlugin::valueForText (const juce::String& id, const juce::String& text) const
{
    // The plug-in parses the text into a normalised value, which is mapped back with the expected
    // range and snapped to its interval.
    return expectedParameter (id).toPlain (parameter (id).getValueForText (text));
}

//==============================================================================
bool HostedPlugin::supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    // The plug-in is asked only while inactive, as a host must.
    return plugin->checkBusesLayoutSupported (layout);
}

bool HostedPlugin::prepare (const ProcessSpec& spec)
{
    // Releasing first means that preparing again goes through releaseResources, as a host does
    // when it deactivates and reactivates.
    release();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (spec.channels);
    layout.outputBuses.add (spec.channels);
    // On refusal the plug-in stays released and isPrepared stays false, so process and
    // processBlock must not be called.
    if (! plugin->setBusesLayout (layout))
        return false;

    plugin->prepareToPlay (spec.sampleRate, spec.maximumBlockSize);
    prepared = spec;
    // A new prepare drops any longer maximum that announceLongerBlocks set before.
    longestBlock = spec.maximumBlockSize;
    isPrepared = true;
    return true;
}

void HostedPlugin::release()
{
    if (isPrepared)
        plugin->releaseResources();
    isPrepared = false;
}

juce::AudioBuffer<float> HostedPlugin::process (const juce::AudioBuffer<float>& input, int blockSize)
{
    jassert (isPrepared && blockSize > 0 && blockSize <= longestBlock);

    const int numChannels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    jassert (input.getNumChannels() == plugin->getTotalNumInputChannels());

    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    output.clear();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block takes the remainder: 1000 samples in blocks of 256 run as 256, 256, 256
        // and 232.
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        // avoidReallocating keeps the full-size memory for a shorter last block; the contents are
        // cleared on the next line anyway.
        block.setSize (numChannels, length, false, false, true);
        block.clear();
        // Only the input channels are copied in; any extra output channels enter the plug-in as
        // silence.
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, length);

        // The MIDI buffer is cleared on every block and never filled, so the plug-in receives no
        // events.
        midi.clear();
        plugin->processBlock (block, midi);
        if (playHead != nullptr)
            playHead->advance (length);

        for (int ch = 0; ch < numChannels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }
    return output;
}

void HostedPlugin::processBlock (juce::AudioBuffer<float>& block)
{
    jassert (isPrepared && block.getNumSamples() <= longestBlock);
    jassert (block.getNumChannels() == juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()));
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);
    if (playHead != nullptr)
        playHead->advance (block.getNumSamples());
}

bool HostedPlugin::announceLongerBlocks (int maxSamples)
{
    jassert (isPrepared && maxSamples >= prepared.maximumBlockSize);
    // Goes to the VST3 IAudioProcessor directly; without it the call returns false and
    // longestBlock stays unchanged.
    auto processor = componentInterface<Steinberg::Vst::IAudioProcessor>();
    if (! processor)
        return false;

    Steinberg::Vst::ProcessSetup setup {};
    // Only the block maximum differs from the prepared spec; the mode is set to realtime, samples
    // to 32-bit and the rate to the prepared rate.
    setup.processMode = Steinberg::Vst::kRealtime;
    setup.symbolicSampleSize = Steinberg::Vst::kSample32;
    setup.maxSamplesPerBlock = maxSamples;
    setup.sampleRate = prepared.sampleRate;
    if (processor->setupProcessing (setup) != Steinberg::kResultOk)
        return false;

    // Once setupProcessing succeeds, process and processBlock accept blocks up to the new maximum.
    longestBlock = maxSamples;
    return true;
}

void HostedPlugin::setHostTempo (std::optional<double> bpm)
{
    // Detached before the assignment destroys the old play head; a new play head starts again at
    // sample 0.
    plugin->setPlayHead (nullptr);
    playHead = bpm.has_value() ? std::make_unique<TransportPlayHead> (*bpm) : nullptr;
    plugin->setPlayHead (playHead.get());
}

//==============================================================================
Steinberg::Vst::IComponent* HostedPlugin::component() const
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        // found is set only when the instance is a VST3 client; for any other format, component
        // returns null.
        void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    };
    ComponentFinder finder;
    plugin->getExtensions (finder);
    return finder.found;
}

int HostedPlugin::latencySamples() const
{
    auto processor = componentInterface<Steinberg::Vst::IAudioProcessor>();
    // -1 when the component has no IAudioProcessor.
    return processor ? (int) processor->getLatencySamples() : -1;
}

int HostedPlugin::waitForLatency (int expected, int timeoutMs) const
{
    // The plug-in's 50 ms timer reports a change; a reading taken before three of its periods
    // have passed may still be the previous latency, which could equal the expected one.
    constexpr double reportingPeriodsMs = 150.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        const int reading = latencySamples();
        // A matching reading at 40 ms is not accepted; polling goes on until 150 ms have passed.
        // Once timeoutMs passes, whatever was read is returned. A timeoutMs below 150 ends the
        // loop before a match can count.
        if ((reading == expected && elapsed >= reportingPeriodsMs) || elapsed >= timeoutMs)
            return reading;
        juce::Thread::sleep (5);
    }
}

juce::uint32 HostedPlugin::tailSamples() const
{
    auto processor = componentInterface<Steinberg::Vst::IAudioProcessor>();
    // Returns 0xffffffff when the component has no IAudioProcessor.
    return processor ? processor->getTailSamples() : 0xffffffffu;
}

int HostedPlugin::eventBusCount (Steinberg::Vst::BusDirection direction) const
{
    return (int) component()->getBusCount (Steinberg::Vst::kEvent, direction);
}

//==============================================================================
juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    // The same getStateInformation call a DAW makes when it writes a project.
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}

//==============================================================================
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Each channel has its own frequency: 237 Hz, 457 Hz and 677 Hz for channels 0, 1 and 2.
        const double frequency = 220.0 * (ch + 1) + 17.0;
        auto* data = signal.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const double sine = std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
            // A sine of amplitude 0.5, plus a ramp from 0 up to just under 0.25 across the buffer,
            // shifted down by 0.1 per channel: channel 0 spans about -0.5 to 0.75, and channel 1
            // spans about -0.6 to 0.65.
            data[i] = (float) (0.5 * sine + 0.25 * i / numSamples - 0.1 * ch);
        }
    }
    return signal;
}
} // namespace k746host
