#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "core/Identifiers.h"
#include "presets/PresetFolder.h"

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================================
    // Host-facing operations.
    const juce::String getName() const override { return Ids::productName; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================================
    // Parameters.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    float getMirror (Param p) const noexcept { return parameterMirrors[(size_t) p].load (std::memory_order_relaxed); }
    bool isOn (Param p) const noexcept { return getMirror (p) != 0.0f; }

    juce::String clockRateToText (float bpm) const;
    float clockTextToValue (const juce::String& text) const;

    //==============================================================================================
    // Settings store and A/B slots.
    void setExtraValue (const juce::var& value, const juce::String& settingId, const juce::String& childType);
    juce::var getExtraValue (const juce::String& settingId, const juce::String& childType) const;
    void switchAbSlot (int slot);
    void copyToOtherAbSlot();

    void updateAboutInfo();
    void timerCallback (int timerID) override;

    //==============================================================================================
    // Members read or written by the editor and tests.
    const float bbdLpfMax = 20000.0f, bbdLpfMin = 1000.0f;
    const float bbdHpfMax = 1000.0f, bbdHpfMin = 5.0f;
    const float revLpfMax = 10000.0f, revLpfMin = 1000.0f;
    const float revHpfMax = 1000.0f, revHpfMin = 10.0f;

    juce::StringArray parameterIds;
    std::array<std::atomic<float>, numParamSlots> parameterMirrors;
    juce::StringArray mixRuleNames { "Linear", "Balanced", "Sin3dB", "Sin4.5dB", "Sin6dB", "SR3dB", "SR4.5dB" };
    juce::String wrapperTypeDescription;
    juce::String osName;
    juce::File presetFolder { getPresetFolder() };
    juce::Array<juce::File> presetFiles;
    std::atomic<bool> presetModified { false };
    juce::MemoryBlock abStateB;
    juce::MemoryBlock abStateA;
    int abActiveSlot = 0;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterTree;
    std::atomic<bool> hostNotifyPending { false };
    std::atomic<double> hostBpm { 11.0 };
    double previousHostBpm = -1.0;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

    std::atomic<float> effectiveClockRate { 120.0f };
    std::atomic<float> effectivePreDelay { 100.0f };

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& id, const juce::String& name, const std::atomic<float>& defaultValue,
                            float minimum, float maximum, float interval, float skew,
                            std::function<juce::String (float, int)> valueToText,
                            std::function<float (const juce::String&)> textToValue);
    std::atomic<float>& mirror (Param p) noexcept { return parameterMirrors[(size_t) p]; }
    void refreshCachedSettings();

    // The clock-rate unit setting, kept beside the state tree so that text conversions on any
    // thread never read the tree while a state restore swaps it.
    std::atomic<int> clockRateUnitCache { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
