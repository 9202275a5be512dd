#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "core/Identifiers.h"
#include "dsp/toolkit/DSPContext.h"
#include "dsp/stages/DryWetStage.h"
#include "dsp/dynamics/DuckCompressor.h"
#include "dsp/stages/GainRamp.h"
#include "dsp/delay/K_742.h"
#include "dsp/reverb/K_745.h"
#include "dsp/stages/K_748.h"
#include "dsp/dynamics/LevelMath.h"
#include "dsp/dynamics/MClipper.h"
#include "dsp/stages/OversamplingManager.h"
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
    // What the current settings ring out after the input falls silent (TailLength).
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program has a name: hosts list it, and a nameless program fails the VST3 validator.
    const juce::String getProgramName (int) override { return "Default"; }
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
    // Dispatch helpers.
    void setParameterEnabled (const juce::String& parameterID, int enabled);
    bool isParameterEnabled (const juce::String& parameterID) const;
    void resetModules() noexcept;
    static float applyTimeDivision (float time, const float& divisionIndex) noexcept;

    // The modified-marker timer (id 0); the preset bar starts and stops it.
    void startModifiedMarkerTimer();
    void stopModifiedMarkerTimer();

    //==============================================================================================
    // Readings, safe to call from any thread.
    double getDuckerGainReduction() const noexcept;
    float getFastMeterLevel (int which) const noexcept;
    float getPeakMeterLevel (int which) const noexcept;
    float getMeterReading (int meter) const noexcept { return meterReadings[(size_t) meter].load (std::memory_order_relaxed); }
    float getClipGainReduction() const noexcept { return clipGainReductionReading.load (std::memory_order_relaxed); }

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
    // Set by prepareToPlay: every setting that arrives before the first block after it (a state
    // restore, the host tempo read in that block) is part of the settings the engine starts
    // from, not a change to glide to.
    std::atomic<bool> firstBlockAfterPrepare { false };
    // A setting arrived that no block has played yet, or the rate or layout is new since the last
    // block: the first block after a prepare settles only then, so a pause lets glides go on.
    std::atomic<bool> settingsChanged { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

    DSPContext dspContext;
    std::unique_ptr<K_742> delayModule;
    std::unique_ptr<K_745> reverbModule;
    std::unique_ptr<K_748> wetSaturation;
    DuckCompressor outputDuckerLeft, outputDuckerRight;
    std::atomic<int> outputDuckerOn { 0 };
    juce::SmoothedValue<double> duckerGrDisplay, duckerGrEnvelope;
    std::unique_ptr<GainRamp> wetGain;
    std::unique_ptr<DryWetStage> dryWetStage;
    juce::AudioBuffer<double> chainBuffer;
    std::unique_ptr<GainRamp> outputGain;
    const float meterRestLevel = -60.0f;
    std::array<juce::SmoothedValue<double>, 12> meters;
    std::unique_ptr<MClipper> clipper;
    juce::SmoothedValue<double> clipGainReduction;
    OversamplingManager oversampling;
    juce::AudioBuffer<double> dryCopy;

    std::atomic<float> effectiveClockRate { 120.0f };
    std::atomic<float> effectivePreDelay { 100.0f };
    std::array<std::atomic<int>, 15> parameterEnabled;

    // Millisecond clock of the meter holds; tests replace it to step time by hand.
    using Clock = double (*)() noexcept;
    Clock clockMs = &systemClockMs;
    static double systemClockMs() noexcept { return juce::Time::getMillisecondCounterHiRes(); }

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& id, const juce::String& name, const std::atomic<float>& defaultValue,
                            float minimum, float maximum, float interval, float skew,
                            std::function<juce::String (float, int)> valueToText,
                            std::function<float (const juce::String&)> textToValue);
    std::atomic<float>& mirror (Param p) noexcept { return parameterMirrors[(size_t) p]; }
    void refreshCachedSettings();

    // Dispatch (parameter thread).
    void dispatch (Param p, float x);
    void recomputeClock();
    void recomputeDelayBand();
    void recomputeReverbBand();
    void recomputePreDelay();
    void updateDuckerRouting();
    void applyToAllDuckers (Param p, float x);
    void updateLatency();
    int computeLatency() const noexcept;
    bool flagOn (int flag) const noexcept { return parameterEnabled[(size_t) flag].load (std::memory_order_relaxed) != 0; }

    // Audio path (audio thread).
    void settleEngine() noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void processDoubleBlock (juce::AudioBuffer<double>& block) noexcept;
    void processChain (juce::AudioBuffer<double>& block, bool delayMixDry) noexcept;
    using DryLine = const std::unique_ptr<LatencyDelayLine> OversamplingManager::*;
    void delayDry (juce::AudioBuffer<double>& buffer, DryLine line) noexcept;
    void processSaturation (juce::dsp::AudioBlock<double>& block) noexcept;
    void runModules() noexcept;
    void measureClipper() noexcept;
    void allocateBlockBuffers (int numChannels, int maximumBlockSize);

    // Output ducker and meters (audio thread).
    void processOutputDucker (juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& wet) noexcept;
    void resetMeterRamps() noexcept;
    void consumeMeterAdvance() noexcept;
    void updateHeldMeter (const LevelMath::ChannelLevels& levels, int meter, int channel, bool peak) noexcept;
    void updateFastMeter (const LevelMath::ChannelLevels& levels, int meter, int channel) noexcept;
    void updateInputMeters (const juce::AudioBuffer<double>& block) noexcept;
    void updateOutputMeters (const juce::AudioBuffer<double>& block) noexcept;
    void snapMetersToRest() noexcept;
    void publishReadings() noexcept;
    bool holdHasExpired (int channel) const noexcept;
    void pushGainReductionParameter();

    static constexpr int holdPollMs = 25;

    // Buffers sized in prepareToPlay so the audio thread never allocates.
    juce::AudioBuffer<double> hostBlock, parallelCopyA, parallelCopyB;
    int preparedBlockSize = 0;
    int preparedChannels = 0;
    std::atomic<bool> prepared { false };
    // Whether prepareToPlay has run: `spec` then holds the rate and layout it prepared for.
    bool preparedOnce = false;

    // Latency: computed wherever the dispatch runs, reported to the host on the message thread.
    std::atomic<int> pendingLatency { 0 };

    // Meter hand-over: the audio thread owns the ramps; the 50 ms timer posts how many samples they
    // should fall, and the hold timers mark a channel's hold as expired for the rise they saw.
    std::atomic<int> pendingMeterAdvance { 0 };
    std::array<std::atomic<double>, 2> lastRiseMs;
    std::array<std::atomic<double>, 2> expiredRiseMs;
    std::array<std::atomic<float>, 12> meterReadings;
    std::atomic<float> clipGainReductionReading { 0.0f };
    std::atomic<float> duckerGrReading { 0.0f };
    std::atomic<bool> modifiedTrackingActive { false };

    // The clock-rate unit setting, kept beside the state tree so that text conversions on any
    // thread never read the tree while a state restore swaps it.
    std::atomic<int> clockRateUnitCache { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
