#include "core/PluginProcessor.h"
#include "core/ParameterText.h"
#include "presets/ProcessorPresetStart.h"

namespace
{
// The default each parameter's mirror starts with. Four of them lie outside their parameter's
// range; the parameter itself starts at the nearer end of the range, and the mirror follows on
// the first dispatch of that parameter.
constexpr std::array<float, numParamSlots> declaredDefaults {
    0.0f,      // infoDump
    0.0f,      // bypass
    0.0f,      // polarity
    0.0f,      // oversampling
    1.0f,      // bbdPower
    120.0f,    // clockRate
    0.31f,     // regen
    8000.0f,   // bbdLpf
    0.0f,      // bbdBw
    8000.0f,   // bbdHpf (range 5 ... 1000)
    0.133f,    // modDepth
    0.081f,    // modRate
    0.439f,    // texture
    17.1f,     // bbdMix
    0.0f,      // bbdPhase
    0.0f,      // pingPongType
    0.0f,      // offsetLeft
    0.0f,      // offsetRight
    0.0f,      // bbdSat
    0.0f,      // bbdLockToDaw
    0.0f,      // bbdRhythm
    2.0f,      // bbdSubDiv ("1/4")
    1.0f,      // noiseSwitch
    0.0f,      // noiseLevel (range -50 ... -10)
    0.0f,      // bbdInput
    0.0f,      // bbdOutput
    1.0f,      // revPower
    0.0f,      // revLockToDaw
    0.0f,      // preDelay
    2.0f,      // revSubDiv ("1/4")
    0.0f,      // revRhythm
    4000.0f,   // damping
    0.412f,    // decay
    70.0f,     // diffOne
    0.0f,      // plateSize
    0.0f,      // revSat
    50.0f,     // diffTwo
    10.0f,     // revHpf
    0.074f,    // revBandwidth
    10000.0f,  // revLpf
    0.0f,      // revInput
    0.175f,    // revMix
    0.0f,      // revOutput
    0.0f,      // wetOut
    0.01f,     // wetSat
    100.0f,    // mix
    2.0f,      // duckingPos ("D+R")
    0.0f,      // duckingThreshold
    1.0f,      // duckingRelease
    100.0f,    // duckingAttack
    0.0f,      // duckingKnee
    40.0f,     // duckingRatio (range 1 ... 20)
    0.0f,      // duckingMode
    0.0f,      // moduleOrder
    0.0f,      // processingType
    5.0f,      // gainReduction (range 0 ... 1)
    0.0f,      // mixType
    0.0f,      // mainOut
    0.0f       // reset
};
} // namespace

PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, &undoManager, juce::Identifier (Ids::stateType),
                     [this]
                     {
                         for (size_t i = 0; i < declaredDefaults.size(); ++i)
                             parameterMirrors[i].store (declaredDefaults[i]);
                         return createParameterLayout();
                     }())
{
    for (const auto& id : parameterIds)
        parameterTree.addParameterListener (id, this);

    restoreStartState (*this);
}

PluginProcessor::~PluginProcessor()
{
    stopTimer (0);
    stopTimer (14);
    stopTimer (15);
    stopTimer (16);
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return parameterTree.getParameter (ParamIds::bypass);
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    spec.sampleRate = sampleRate;
    spec.maximumBlockSize = (juce::uint32) juce::jmax (0, samplesPerBlock);
    spec.numChannels = (juce::uint32) getMainBusNumInputChannels();

    for (const auto& id : parameterIds)
        if (id != ParamIds::reset && id != ParamIds::bypass)
            if (auto* value = parameterTree.getRawParameterValue (id))
                parameterChanged (id, value->load());
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (isTimerRunning (0) && parameterID != ParamIds::reset)
        presetModified = true;

    const int slot = paramSlotOf (parameterID);
    if (slot < 0 || slot == (int) Param::gainReduction)
        return;
    parameterMirrors[(size_t) slot].exchange (newValue);
}

juce::String PluginProcessor::clockRateToText (float bpm) const
{
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
    return ParameterText::clockRate (bpm, clockRateUnitCache.load (std::memory_order_relaxed), shift);
}

float PluginProcessor::clockTextToValue (const juce::String& text) const
{
    return ParameterText::clockNumber (text, clockRateUnitCache.load (std::memory_order_relaxed));
}

void PluginProcessor::updateAboutInfo()
{
    wrapperTypeDescription = getWrapperTypeDescription (wrapperType);
    osName = juce::SystemStats::getOperatingSystemName();
}

void PluginProcessor::timerCallback (int timerID)
{
    if (timerID == 0 && presetModified.exchange (false))
        setExtraValue (1, Ids::redDotState, Ids::extraType);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
