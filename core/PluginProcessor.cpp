#include "core/PluginProcessor.h"

#include "gui/editor/PluginEditor.h"
#include "core/ParameterText.h"
#include "core/TailLength.h"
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
    for (auto& flag : parameterEnabled)
        flag.store (1);
    for (size_t c = 0; c < 2; ++c)
    {
        // Nothing has risen yet, so nothing is held: the meters' initial 0 dB falls to rest.
        lastRiseMs[c].store (0.0);
        expiredRiseMs[c].store (0.0);
    }
    for (auto& reading : meterReadings)
        reading.store (0.0f);

    delayModule = std::make_unique<K_742> (&dspContext);
    reverbModule = std::make_unique<K_745> (&dspContext);
    wetSaturation = makeK748 (&dspContext);
    wetGain = std::make_unique<GainRamp>();
    dryWetStage = std::make_unique<DryWetStage>();
    outputGain = std::make_unique<GainRamp>();
    clipper = std::make_unique<MClipper>();
    allocateBlockBuffers ((int) spec.numChannels, (int) spec.maximumBlockSize);

    for (const auto& id : parameterIds)
        parameterTree.addParameterListener (id, this);

    restoreStartState (*this);

    resetMeterRamps();

    // These three ramps are sized once, at the construction rate.
    const auto sizeOnce = [] (juce::SmoothedValue<double>& ramp, double seconds, double rate)
    {
        ramp.reset ((int) std::floor (rate * seconds));
        ramp.setCurrentAndTargetValue (0.0);
    };
    sizeOnce (clipGainReduction, (double) 0.1f, spec.sampleRate);
    sizeOnce (duckerGrDisplay, (double) 0.05f, spec.sampleRate);
    sizeOnce (duckerGrEnvelope, 0.5, spec.sampleRate);

    // The modules are not flushed here: a new instance's lines are silent already, and a flush
    // would mute the first second of every render that starts with it.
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
    prepared = false;

    // The same rate and layout again (a host re-activates the plug-in whenever it reports a new
    // latency) is a pause: every line, filter, tank, oversampler, ducker, glide and meter plays
    // on, and only what the block size needs changes.
    const auto channels = (juce::uint32) getMainBusNumInputChannels();
    const bool sameLayout = preparedOnce && sampleRate == spec.sampleRate && channels == spec.numChannels;
    preparedOnce = true;
    const bool changedBefore = settingsChanged.load (std::memory_order_relaxed);

    spec.sampleRate = sampleRate;
    spec.maximumBlockSize = (juce::uint32) juce::jmax (1, samplesPerBlock);
    spec.numChannels = channels;

    dspContext.setSampleRate (sampleRate);
    delayModule->prepare (spec);
    reverbModule->prepare (spec);

    const auto gainOf = [this] (const juce::String& id)
    {
        const double v = parameterTree.getRawParameterValue (id)->load();
        return (float) (v > -100.0 ? std::pow (10.0, v * 0.05) : 0.0);
    };
    if (! sameLayout)
        wetGain->setImmediate (gainOf (ParamIds::wetOut));
    wetGain->setSampleRate (sampleRate);

    if (! sameLayout)
    {
        outputDuckerLeft.prepare (sampleRate);
        outputDuckerRight.prepare (sampleRate);
        resetMeterRamps();
    }
    startTimer (14, 50);
    startTimer (15, holdPollMs);
    startTimer (16, holdPollMs);

    clipper->threshold = 0.0;
    clipper->knee = 1.0;

    oversampling.prepare (spec);
    dryWetStage->prepare (spec);
    if (! sameLayout)
        outputGain->setImmediate (gainOf (ParamIds::mainOut));
    outputGain->setSampleRate (sampleRate);

    allocateBlockBuffers (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                          (int) spec.maximumBlockSize);

    for (const auto& id : parameterIds)
        if (id != ParamIds::reset && id != ParamIds::bypass)
            if (auto* value = parameterTree.getRawParameterValue (id))
                parameterChanged (id, value->load());

    // Applying the settings again must not cut a running flush short: what it muted stays muted
    // until its own restore step.
    delayModule->holdFlushMute();
    reverbModule->holdFlushMute();

    // The settings just sent are where the engine starts: nothing glides toward them from the
    // construction defaults or from the previous preparation's settings. The first block settles
    // again, on whatever arrives before it. A pause settles only when a setting arrived that no
    // block has played yet (sending the same settings again is no change); otherwise every glide
    // goes on where it was. A new rate or layout counts as unplayed, whatever arrives.
    const bool unplayed = ! sameLayout || changedBefore;
    settingsChanged.store (unplayed, std::memory_order_relaxed);
    if (unplayed)
        settleEngine();
    firstBlockAfterPrepare.store (true, std::memory_order_relaxed);

    prepared = true;
}

void PluginProcessor::allocateBlockBuffers (int numChannels, int maximumBlockSize)
{
    numChannels = juce::jmax (1, numChannels);
    maximumBlockSize = juce::jmax (1, maximumBlockSize);
    for (auto* b : { &hostBlock, &chainBuffer, &dryCopy, &parallelCopyA, &parallelCopyB })
        b->setSize (numChannels, maximumBlockSize, false, true, false);
    preparedChannels = numChannels;
    preparedBlockSize = maximumBlockSize;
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

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

void PluginProcessor::updateAboutInfo()
{
    wrapperTypeDescription = getWrapperTypeDescription (wrapperType);
    osName = juce::SystemStats::getOperatingSystemName();
}

void PluginProcessor::startModifiedMarkerTimer()
{
    modifiedTrackingActive = true;
    startTimer (0, 1000);
}

void PluginProcessor::stopModifiedMarkerTimer()
{
    modifiedTrackingActive = false;
    stopTimer (0);
}

void PluginProcessor::timerCallback (int timerID)
{
    if (timerID == 0 && presetModified.exchange (false))
        setExtraValue (1, Ids::redDotState, Ids::extraType);

    if (timerID == 14)
    {
        // Post the fall; the audio thread, which owns the ramps, applies it.
        const int n = (int) (float) (spec.sampleRate * (double) 0.1f);
        pendingMeterAdvance.fetch_add (n, std::memory_order_relaxed);

        // A latency change dispatched away from the message thread is reported here.
        const int latency = pendingLatency.load (std::memory_order_relaxed);
        if (latency != getLatencySamples())
            setLatencySamples (latency);
    }

    if (wrapperTypeDescription.equalsIgnoreCase ("AAX"))
        pushGainReductionParameter();

    if (timerID == 15 || timerID == 16)
    {
        // The hold of a channel ends 1000 ms after its last rise; the audio thread compares the
        // expired stamp with the latest rise, so a rise that races this check is never cut short.
        const auto c = (size_t) (timerID - 15);
        const double rise = lastRiseMs[c].load (std::memory_order_acquire);
        if (clockMs() - rise >= 1000.0)
            expiredRiseMs[c].store (rise, std::memory_order_release);
    }
}

void PluginProcessor::pushGainReductionParameter()
{
    auto* parameter = parameterTree.getParameter (ParamIds::gainReduction);
    if (parameter == nullptr)
        return;
    const double reduction = juce::jmax (0.0, juce::jmin (35.0, getDuckerGainReduction()));
    const float v = juce::jlimit (0.0f, 1.0f, (float) (reduction / 35.0));
    parameter->setValueNotifyingHost (std::pow (v, 0.43f));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}

//==================================================================================================
double PluginProcessor::getTailLengthSeconds() const
{
    // Read from the parameters' mirrors and the values the dispatch derived from them, so the host
    // may ask on any thread.
    TailLength::Settings s;
    s.delayOn = isOn (Param::bbdPower);
    s.reverbOn = isOn (Param::revPower);
    s.parallel = getMirror (Param::processingType) > 0.5f;
    s.beatSeconds = juce::jmin (18.0, 60.0 / juce::jmax (1.0, (double) effectiveClockRate.load (std::memory_order_relaxed)));
    s.offsetFraction = juce::jmax (getMirror (Param::offsetLeft), getMirror (Param::offsetRight)) / 100.0;
    s.modulationDepth = juce::jlimit (0.0, 1.0, getMirror (Param::modDepth) / 10.0);
    s.pingPong = getMirror (Param::pingPongType) != 0.0f && getMainBusNumInputChannels() >= 2;
    s.regen = getMirror (Param::regen);
    s.preDelaySeconds = juce::jmax (0.0, (double) effectivePreDelay.load (std::memory_order_relaxed) / 1000.0);
    s.decay = getMirror (Param::decay);
    const int plate = juce::jlimit (0, 2, (int) getMirror (Param::plateSize));
    s.plateScale = plate == 0 ? 0.3 : plate == 1 ? 1.0 : 1.3;
    for (auto trim : { Param::bbdInput, Param::bbdOutput, Param::revInput, Param::revOutput, Param::wetOut, Param::mainOut })
        s.boostDb += juce::jmax (0.0f, getMirror (trim));
    const double rate = getSampleRate();
    s.latencySeconds = rate > 0.0 ? getLatencySamples() / rate : 0.0;
    return TailLength::seconds (s);
}
