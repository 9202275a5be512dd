/*
 * parameterChanged filters an incoming change, marks the preset modified and hands the slot to
 * dispatch. dispatch stores the mirror and runs one case per parameter. Derived settings (clock,
 * bands, pre-delay, routing, latency) are rebuilt from all their related mirrors, so the order in
 * which parameters arrive doesn't matter. Fifteen enable flags can replace a control's effect with
 * a neutral value. setParameterEnabled replays the control's current value so the flag takes
 * effect at once. Latency is recomputed on every change that affects it and is reported directly
 * only from the message thread.
 */
#include "core/PluginProcessor.h"

// Every parameter change, from the host, the editor, a state restore or the processor itself,
// arrives here: the value goes into the parameter's mirror, then its converted form goes to the
// DSP objects. Mirrors and gain targets are atomic exchanges; everything else is a single-value
// store that the audio thread picks up at its next sample or block.

namespace
{
// Whether the caller runs on the message thread. JUCE's own check locks a mutex, which the audio
// thread must not; the message thread's id is set when the message manager starts and stays.
bool isMessageThread() noexcept
{
    // With no message manager yet, no thread counts as the message thread.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

// 10^(x / 20) in single precision; 0 at or below -100 dB.
float gainFromDecibels (float x) noexcept
{
    // For example −6 dB gives about 0.501.
    return x > -100.0f ? std::pow (10.0f, 0.05f * x) : 0.0f;
}

// Note value index -> factor on the clock rate.
float clockRateFactor (float divisionIndex) noexcept
{
    // Clock rate is a beats-per-minute figure, so a shorter note raises it: index 2 (1/4) is ×1
    // and index 3 (1/8) is ×2. Values are truncated (2.9 acts as 2), and out-of-range indices give
    // ×1.
    static constexpr float factors[] { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };
    // The range is checked before the cast because converting an out-of-range float to int is
    // undefined.
    const int index = divisionIndex > -1.0f && divisionIndex < 7.0f ? (int) divisionIndex : -1;
    return juce::isPositiveAndBelow (index, 7) ? factors[index] : 1.0f;
}

// Scaling the rate by 2/3 makes each beat 1.5 times as long.
constexpr float dottedRateFactor = 0.6666667f;

// The fifteen controls that can be switched off for a moment, by flag number.
const juce::String* const enableFlagIds[15] {
    &ParamIds::offsetLeft, &ParamIds::offsetRight, &ParamIds::texture, &ParamIds::modDepth,
    &ParamIds::bbdSat, &ParamIds::bbdLpf, &ParamIds::bbdHpf, &ParamIds::bbdBw, &ParamIds::preDelay,
    &ParamIds::damping, &ParamIds::revSat, &ParamIds::revLpf, &ParamIds::revHpf,
    &ParamIds::revBandwidth, &ParamIds::wetSat
};

// Matching here ignores case, unlike paramSlotOf; the index returned is the number flagOn takes in
// dispatch.
int enableFlagOf (const juce::String& id) noexcept
{
    for (int i = 0; i < 15; ++i)
        if (enableFlagIds[i]->equalsIgnoreCase (id))
            return i;
    return -1;
}
} // namespace

float PluginProcessor::applyTimeDivision (float time, const float& divisionIndex) noexcept
{
    // This is the reciprocal of the clock factors because it scales a time: 1/1 is ×4 and 1/8 is
    // ×0.5.
    static constexpr float factors[] { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f };
    const int index = divisionIndex > -1.0f && divisionIndex < 7.0f ? (int) divisionIndex : -1;
    return time * (juce::isPositiveAndBelow (index, 7) ? factors[index] : 1.0f);
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Every change except the reset button counts as a preset edit while tracking is on.
    if (modifiedTrackingActive.load (std::memory_order_relaxed) && parameterID != ParamIds::reset)
        presetModified = true;

    const int slot = paramSlotOf (parameterID);
    // Unknown ids, the gain-reduction display slot and NaN or infinite values are dropped before
    // any mirror is touched.
    if (slot < 0 || slot == (int) Param::gainReduction || ! std::isfinite (newValue))
        return;

    settingsChanged.store (true, std::memory_order_relaxed);
    dispatch ((Param) slot, newValue);
}

void PluginProcessor::dispatch (Param p, float x)
{
    // "Mix Type" sets the three mixing rules before its mirror; every other row stores first.
    if (p != Param::mixType)
        mirror (p).exchange (x);

    switch (p)
    {
        // These rows need no setter call; only their mirror is stored.
        case Param::infoDump:
        case Param::polarity:
        case Param::moduleOrder:
            break;

        case Param::processingType:
            // Parallel routing aligns the two module copies and so changes the latency.
            updateLatency();
            break;

        case Param::bypass:
            // Replaying oversampling with its current mirror reapplies the enables and latency;
            // switching bypass on also flushes both modules.
            dispatch (Param::oversampling, getMirror (Param::oversampling));
            if (x != 0.0f)
                resetModules();
            break;

        case Param::oversampling:
        {
            // The value is truncated, so anything below 1 counts as off.
            const bool on = (int) x != 0;
            oversampling.setEnabled (on);
            delayModule->getOversampling().setEnabled (on);
            reverbModule->getOversampling().setEnabled (on);
            updateLatency();
            break;
        }

        case Param::bbdPower:
        case Param::revPower:
            // computeLatency counts only powered modules, so a power change must redo the latency.
            dispatch (Param::oversampling, getMirror (Param::oversampling));
            break;

        case Param::reset:
            resetModules();
            break;

        // Delay module.
        case Param::regen: delayModule->setRegen (x / 10.0f); break;
        // The 0–10 control is scaled to 0–1 and capped at 1; flag 3 off forces depth 0.
        case Param::modDepth: delayModule->setModDepth (juce::jmin (flagOn (3) ? x / 10.0f : 0.0f, 1.0f)); break;
        case Param::modRate: delayModule->setModRate (x); break;
        case Param::texture: delayModule->setBbdAmount (flagOn (2) ? x / 10.0f : 0.0f); break;
        case Param::bbdMix: delayModule->setMix (x / 100.0f); break;
        case Param::bbdPhase: delayModule->setPhaseFlip ((int) x != 0); break;
        case Param::bbdSat: delayModule->setSaturation (flagOn (4) ? x / 10.0f : 0.0f); break;
        case Param::noiseLevel: delayModule->setNoiseLevel (x); break;
        case Param::noiseSwitch: delayModule->setNoiseEnabled (x != 0.0f); break;
        case Param::bbdInput: delayModule->setInputGain (gainFromDecibels (x)); break;
        case Param::bbdOutput: delayModule->setOutputGain (gainFromDecibels (x)); break;

        case Param::bbdLpf:
        case Param::bbdBw:
        case Param::bbdHpf:
            // The band is rebuilt from all three mirrors; the one that just changed is already
            // stored.
            recomputeDelayBand();
            break;

        case Param::clockRate:
        case Param::pingPongType:
        case Param::offsetLeft:
        case Param::offsetRight:
        case Param::bbdLockToDaw:
        case Param::bbdRhythm:
        case Param::bbdSubDiv:
            // Every input of the clock rebuilds it from the current mirrors and the host tempo.
            recomputeClock();
            break;

        // Reverb module.
        case Param::damping: reverbModule->setDamping (flagOn (9) ? x : 15000.0f); break;
        case Param::decay: reverbModule->setDecay (x / 10.0f); break;
        case Param::diffOne:
        case Param::diffTwo:
            // Both diffusion values are sent together, read from mirrors that already hold x.
            reverbModule->setDiffusion (getMirror (Param::diffOne), getMirror (Param::diffTwo));
            break;
        case Param::plateSize: reverbModule->setPlateSize ((int) x); break;
        case Param::revSat: reverbModule->setSaturation (flagOn (10) ? x / 10.0f : 0.0f); break;
        case Param::revMix: reverbModule->setMix (x / 100.0f); break;
        case Param::revInput: reverbModule->setInputGain (gainFromDecibels (x)); break;
        case Param::revOutput: reverbModule->setOutputGain (gainFromDecibels (x)); break;

        case Param::revLpf:
        case Param::revBandwidth:
        case Param::revHpf:
            recomputeReverbBand();
            break;

        case Param::preDelay:
        case Param::revLockToDaw:
        case Param::revSubDiv:
        case Param::revRhythm:
            recomputePreDelay();
            break;

        // Wet path and mix.
        case Param::wetOut: wetGain->setTarget (gainFromDecibels (x)); break;
        case Param::wetSat: wetSaturation->setAmount (flagOn (14) ? x / 10.0f : 0.0f); break;
        // The percentage becomes a dry share, so a mix of 30 gives 0.7.
        case Param::mix: dryWetStage->setDryProportion (1.0f - x / 100.0f); break;
        case Param::mixType:
            delayModule->setMixingRule ((int) x);
            reverbModule->setMixingRule ((int) x);
            dryWetStage->setMixingRule ((int) x);
            mirror (p).exchange (x);
            break;
        case Param::mainOut: outputGain->setTarget (gainFromDecibels (x)); break;

        // Ducker: the same fields on all six compressors.
        case Param::duckingThreshold:
        case Param::duckingRelease:
        case Param::duckingRatio:
        case Param::duckingAttack:
        case Param::duckingKnee:
            applyToAllDuckers (p, x);
            break;
        case Param::duckingMode:
            applyToAllDuckers (p, x);
            // Routing depends on the mode as well as the position, so it is replayed here.
            dispatch (Param::duckingPos, getMirror (Param::duckingPos));
            break;
        case Param::duckingPos:
            updateDuckerRouting();
            break;

        case Param::gainReduction:
        case Param::count:
            break;
    }
}

void PluginProcessor::applyToAllDuckers (Param p, float x)
{
    // All six compressors get the same settings, so every ducking position behaves alike.
    DuckCompressor* const all[] { &outputDuckerLeft, &outputDuckerRight,
                                  &delayModule->getDuckerLeft(), &delayModule->getDuckerRight(),
                                  &reverbModule->getDuckerLeft(), &reverbModule->getDuckerRight() };
    for (auto* c : all)
    {
        switch (p)
        {
            case Param::duckingThreshold: c->threshold = (double) x; break;
            case Param::duckingRelease: c->release = (double) x; break;
            case Param::duckingRatio: c->ratio = (double) x; break;
            case Param::duckingAttack: c->attack = 70.0; break;
            case Param::duckingKnee: c->knee = 2.0; break;
            case Param::duckingMode:
                if (x == 1.0f) c->mode = (int) DuckCompressor::duck;
                else if (x == 2.0f) c->mode = (int) DuckCompressor::kcud;
                else if (x == 3.0f) c->mode = (int) DuckCompressor::gate;
                break;
            default: break;
        }
        // update() runs after each field so each compressor recomputes from its new fields.
        c->update();
    }
}

void PluginProcessor::updateDuckerRouting()
{
    const float mode = getMirror (Param::duckingMode);
    const float position = getMirror (Param::duckingPos);
    bool delayOn = false, reverbOn = false, outputOn = false;
    // Mode 0 turns every ducker off whatever the position; positions follow duckingPositionNames.
    if (mode != 0.0f)
    {
        if (position == 0.0f) delayOn = true;
        else if (position == 1.0f) reverbOn = true;
        else if (position == 2.0f) delayOn = reverbOn = true;
        else if (position == 3.0f) outputOn = true;
    }
    delayModule->setDuckerEnabled (delayOn ? 1 : 0);
    reverbModule->setDuckerEnabled (reverbOn ? 1 : 0);
    outputDuckerOn = outputOn ? 1 : 0;
}

void PluginProcessor::recomputeClock()
{
    const double tempo = hostBpm.load (std::memory_order_relaxed);
    // Worked example: at 120 BPM locked with 1/8 (×2) and rhythm 1 (×2/3), the rate is 160 and the
    // beat is 60/160 = 0.375 s.
    float rate = isOn (Param::bbdLockToDaw) ? (float) juce::jlimit (20.0, 3000.0, tempo) : getMirror (Param::clockRate);
    rate *= clockRateFactor (getMirror (Param::bbdSubDiv));
    const float rhythm = getMirror (Param::bbdRhythm);
    if (rhythm == 1.0f) rate *= dottedRateFactor;
    else if (rhythm == 2.0f) rate *= 1.5f;

    const float pingPong = getMirror (Param::pingPongType);
    const bool stereo = getMainBusNumInputChannels() >= 2;
    // Ping-pong types 1 and 2 take effect only on a stereo bus; type 1 also sums to mono.
    if (pingPong == 1.0f && stereo)
    {
        delayModule->setPingPong (true);
        delayModule->setMonoSum (true);
    }
    else if (pingPong == 2.0f && stereo)
    {
        delayModule->setPingPong (true);
        delayModule->setMonoSum (false);
    }
    else if (pingPong == 0.0f)
    {
        delayModule->setPingPong (false);
    }

    const float beat = 60.0f / rate;
    const float left = flagOn (0) ? getMirror (Param::offsetLeft) : 0.0f;
    const float right = flagOn (1) ? getMirror (Param::offsetRight) : 0.0f;
    // Offsets are percentages of the beat, so 10 at a 0.375 s beat gives 0.0375 s.
    delayModule->setOffsets (left * beat / 100.0f, right * beat / 100.0f);
    effectiveClockRate = rate;
    delayModule->setDelayTimes (beat, beat);
}

void PluginProcessor::recomputeDelayBand()
{
    const float lpf = flagOn (5) ? getMirror (Param::bbdLpf) : bbdLpfMax;
    const float hpf = flagOn (6) ? getMirror (Param::bbdHpf) : bbdHpfMin;
    const float c = flagOn (7) ? 1.0f - getMirror (Param::bbdBw) / 10.0f : 1.0f;
    // Bandwidth pulls both edges toward each other by the same amount. With lpf 10000, hpf 100 and
    // bw 5, c is 0.5 and d is 2351.25, giving cutoffs of 7648.75 and 2451.25; at bw 10 each edge
    // moves 47.5 % of the gap.
    const float d = (0.95f - 0.95f * c) * (lpf - hpf) * 0.5f;
    delayModule->setLowPassCutoff (lpf - d);
    delayModule->setHighPassCutoff (hpf + d);
}

void PluginProcessor::recomputeReverbBand()
{
    const float lpf = flagOn (11) ? getMirror (Param::revLpf) : revLpfMax;
    const float hpf = flagOn (12) ? getMirror (Param::revHpf) : revHpfMin;
    const float c = flagOn (13) ? 1.0f - getMirror (Param::revBandwidth) / 10.0f : 1.0f;
    // This is the same narrowing as the delay band, but at full bandwidth each edge moves at most
    // 40 % of the gap.
    const float d = (0.8f - 0.8f * c) * (lpf - hpf) * 0.5f;
    reverbModule->setLowPassCutoff (lpf - d);
    reverbModule->setHighPassCutoff (hpf + d);
}

void PluginProcessor::recomputePreDelay()
{
    // When locked, one beat in ms is capped at 1000, so 120 BPM gives 500. A tempo of 0 divides to
    // infinity and is clamped to 1000.
    float t = isOn (Param::revLockToDaw)
                  ? juce::jlimit (0.0f, 1000.0f, (float) (60000.0 / hostBpm.load (std::memory_order_relaxed)))
                  : getMirror (Param::preDelay);
    t = applyTimeDivision (t, getMirror (Param::revSubDiv));
    const float rhythm = getMirror (Param::revRhythm);
    // Rhythm 1 lengthens the time by half and rhythm 2 shortens it by a quarter. The effective
    // value is kept even when flag 8 sends 0 to the reverb.
    if (rhythm == 1.0f) t *= 1.5f;
    else if (rhythm == 2.0f) t *= 0.75f;
    effectivePreDelay = t;
    reverbModule->setPreDelay (flagOn (8) ? t : 0.0f);
}

int PluginProcessor::computeLatency() const noexcept
{
    // With oversampling off there is no latency, whatever the routing.
    if (! isOn (Param::oversampling))
        return 0;
    const int delayLatency = isOn (Param::bbdPower) ? delayModule->getOversampling().getLatency() : 0;
    const int reverbLatency = isOn (Param::revPower) ? reverbModule->getOversampling().getLatency() : 0;
    // In parallel the two module copies are aligned with each other, so only the larger counts.
    const int modules = isOn (Param::processingType) ? juce::jmax (delayLatency, reverbLatency)
                                                     : delayLatency + reverbLatency;
    // For example, stages of 10 (main), 6 (delay) and 4 (reverb) give 20 in series and 16 in
    // parallel.
    return oversampling.getLatency() + modules;
}

void PluginProcessor::updateLatency()
{
    const int latency = computeLatency();
    // The value is always stored for the timer, even when it is reported at once.
    pendingLatency = latency;
    // Reporting a latency talks to the host, which belongs on the message thread; elsewhere the
    // 50 ms timer reports it.
    if (isMessageThread() && latency != getLatencySamples())
        setLatencySamples (latency);
}

void PluginProcessor::resetModules() noexcept
{
    delayModule->flushModule();
    reverbModule->flushModule();
}

void PluginProcessor::setParameterEnabled (const juce::String& parameterID, int enabled)
{
    const int flag = enableFlagOf (parameterID);
    if (flag < 0)
        return;
    // The flag is stored first, then the control's current value is replayed so its dispatch case
    // sees the new flag; the replay also counts as a preset edit while tracking.
    parameterEnabled[(size_t) flag] = enabled;
    const auto& id = *enableFlagIds[flag];
    parameterChanged (id, getMirror ((Param) paramSlotOf (id)));
}

bool PluginProcessor::isParameterEnabled (const juce::String& parameterID) const
{
    const int flag = enableFlagOf (parameterID);
    // Controls with no flag always count as enabled.
    return flag < 0 || parameterEnabled[(size_t) flag].load() != 0;
}
