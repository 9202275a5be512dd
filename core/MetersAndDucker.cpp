/*
 * Keeps twelve meter ramps: 0–3 held RMS (input L/R, output L/R), 4–7 held peak in the same order,
 * and 8–11 fast RMS (input L/R, output L/R). A held meter jumps up on any rise, stamps a rise
 * time, and ramps to meterRestLevel only once the hold timer marks that rise expired. A fast meter
 * jumps up and ramps down toward each new lower level. publishReadings copies the current ramp
 * values into atomics, which the getters average across channels. The output ducker compares wet
 * RMS before and after ducking to drive a two-stage smoothed gain-reduction reading.
 */
#include "core/PluginProcessor.h"
#include "dsp/dynamics/LevelMath.h"

// Level meters, the clipper and ducker readings, and the output-position ducker. The audio
// thread owns every ramp: it measures, jumps and starts ramps, and applies the fall that the
// message thread's 50 ms timer posts. Readers get the published values.

namespace
{
void jumpTo (juce::SmoothedValue<double>& ramp, double v) noexcept { ramp.setCurrentAndTargetValue (v); }

// Ramp lengths of the three kinds of meter, in seconds.
double meterSeconds (int meter) noexcept
{
    // Meters 0–3 fall over 2 s, 4–7 over 4 s and 8–11 over 0.4 s; the float literal gives 0.4 at
    // single precision.
    if (meter < 4) return 2.0;
    if (meter < 8) return 4.0;
    return (double) 0.4f;
}
} // namespace

void PluginProcessor::resetMeterRamps() noexcept
{
    // reset() changes the ramp length but drops the target, so the target is saved and put back.
    // At 48 kHz meter 0 gets 96000 steps and meter 8 gets 19200.
    for (int m = 0; m < 12; ++m)
    {
        auto& meter = meters[(size_t) m];
        const double target = meter.getTargetValue();
        meter.reset ((int) std::floor (spec.sampleRate * meterSeconds (m)));
        meter.setCurrentAndTargetValue (target);
    }
    // Any advance posted for the old ramps is dropped along with them.
    pendingMeterAdvance = 0;
    publishReadings();
}

void PluginProcessor::consumeMeterAdvance() noexcept
{
    // exchange reads and clears in one step, so an advance posted meanwhile is neither lost nor
    // applied twice.
    const int n = pendingMeterAdvance.exchange (0, std::memory_order_relaxed);
    if (n > 0)
        for (auto& meter : meters)
            meter.skip (n);
}

void PluginProcessor::snapMetersToRest() noexcept
{
    for (auto& meter : meters)
        jumpTo (meter, meterRestLevel);
}

bool PluginProcessor::holdHasExpired (int channel) const noexcept
{
    const auto c = (size_t) channel;
    // Equal stamps mean the hold timer has seen the latest rise and no newer rise has come since.
    return expiredRiseMs[c].load (std::memory_order_acquire) == lastRiseMs[c].load (std::memory_order_acquire);
}

void PluginProcessor::updateHeldMeter (const LevelMath::ChannelLevels& levels, int meter, int channel, bool peak) noexcept
{
    auto& m = meters[(size_t) meter];
    double level = meterRestLevel;
    // Channels past the bus or the measured count read as rest, so their meter falls.
    if (channel < getMainBusNumInputChannels() && channel < levels.channels)
        level = LevelMath::decibels (peak ? levels.peak[channel] : levels.rms[channel]);

    // Only a rise restarts the hold; an equal or lower level leaves the meter where it is until
    // the hold expires.
    if (m.getCurrentValue() < level)
    {
        jumpTo (m, level);
        // Restart the channel's hold: the hold timer sees a new rise time.
        lastRiseMs[(size_t) channel].store (clockMs(), std::memory_order_release);
    }
    else if (holdHasExpired (channel) && m.getTargetValue() != meterRestLevel)
    {
        m.setTargetValue (meterRestLevel);
    }
}

void PluginProcessor::updateFastMeter (const LevelMath::ChannelLevels& levels, int meter, int channel) noexcept
{
    auto& m = meters[(size_t) meter];
    const double level = channel < getTotalNumInputChannels() && channel < levels.channels
                             ? LevelMath::decibels (levels.rms[channel])
                             : -100.0;
    // An equal level also jumps, so a flat signal keeps the meter still; a lower level restarts
    // the full 0.4 s fall from the current value.
    if (! (m.getCurrentValue() > level))
        jumpTo (m, level);
    else if (level != m.getTargetValue())
        m.setTargetValue (level);
}

void PluginProcessor::updateInputMeters (const juce::AudioBuffer<double>& block) noexcept
{
    const auto levels = LevelMath::measureChannels (block);
    updateHeldMeter (levels, 0, 0, false);
    updateHeldMeter (levels, 4, 0, true);
    updateFastMeter (levels, 8, 0);
    // Right-channel held meters need more than one input channel, but the right fast meter needs
    // exactly two.
    if (getMainBusNumInputChannels() > 1)
    {
        updateHeldMeter (levels, 1, 1, false);
        updateHeldMeter (levels, 5, 1, true);
    }
    if (getMainBusNumInputChannels() == 2)
        updateFastMeter (levels, 9, 1);
}

void PluginProcessor::updateOutputMeters (const juce::AudioBuffer<double>& block) noexcept
{
    const auto levels = LevelMath::measureChannels (block);
    const bool stereo = getMainBusNumInputChannels() > 1;
    updateFastMeter (levels, 10, 0);
    if (getMainBusNumInputChannels() == 2)
        updateFastMeter (levels, 11, 1);
    updateHeldMeter (levels, 2, 0, false);
    if (stereo)
        updateHeldMeter (levels, 3, 1, false);
    updateHeldMeter (levels, 6, 0, true);
    if (stereo)
        updateHeldMeter (levels, 7, 1, true);
}

void PluginProcessor::publishReadings() noexcept
{
    for (size_t m = 0; m < meters.size(); ++m)
        meterReadings[m].store ((float) meters[m].getCurrentValue(), std::memory_order_relaxed);
    // Relaxed stores suffice because each reading is independent and only displayed.
    clipGainReductionReading.store ((float) clipGainReduction.getCurrentValue(), std::memory_order_relaxed);
    duckerGrReading.store ((float) duckerGrDisplay.getCurrentValue(), std::memory_order_relaxed);
}

float PluginProcessor::getFastMeterLevel (int which) const noexcept
{
    const bool stereoInput = getTotalNumInputChannels() >= 2;
    // which 0 is input and 1 is output; stereo averages the dB values, so −6 and −12 read −9.
    if (which == 0)
        return stereoInput ? (getMeterReading (8) + getMeterReading (9)) / 2.0f : getMeterReading (8);
    if (which == 1)
        return getTotalNumInputChannels() > 1 ? (getMeterReading (10) + getMeterReading (11)) / 2.0f : getMeterReading (10);
    return -100.0f;
}

float PluginProcessor::getPeakMeterLevel (int which) const noexcept
{
    const bool stereo = getMainBusNumInputChannels() > 1;
    if (which == 0)
        return stereo ? (getMeterReading (4) + getMeterReading (5)) / 2.0f : getMeterReading (4);
    if (which == 1)
        return stereo ? (getMeterReading (6) + getMeterReading (7)) / 2.0f : getMeterReading (6);
    return meterRestLevel;
}

void PluginProcessor::processOutputDucker (juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& wet) noexcept
{
    // The drop in wet RMS across the ducker, in dB, is the reduction. For example 0.5 before
    // (−6.02 dB) and 0.25 after (−12.04 dB) gives 6.02.
    const float before = LevelMath::meanRms (wet);

    const int n = juce::jmin (dry.getNumSamples(), wet.getNumSamples());
    // Right is ducked only when dry has exactly two channels; otherwise only the left wet channel
    // is keyed by the left dry channel.
    const bool stereo = dry.getNumChannels() == 2 && wet.getNumChannels() >= 2;
    if (dry.getNumChannels() > 0 && wet.getNumChannels() > 0)
    {
        const double* keyLeft = dry.getReadPointer (0);
        double* left = wet.getWritePointer (0);
        const double* keyRight = stereo ? dry.getReadPointer (1) : nullptr;
        double* right = stereo ? wet.getWritePointer (1) : nullptr;
        outputDuckerLeft.processBlock (keyLeft, left, n);
        if (stereo)
            outputDuckerRight.processBlock (keyRight, right, n);
    }

    const float after = LevelMath::meanRms (wet);
    const auto levelF = [] (float v) { return (float) LevelMath::decibels ((double) v); };
    const double reduction = (double) (levelF (before) - levelF (after));

    // Both ramps advance by the block length first, so the new target starts from where the audio
    // has reached.
    duckerGrDisplay.skip (dry.getNumSamples());
    duckerGrEnvelope.skip (dry.getNumSamples());

    // The envelope jumps up to a larger reduction and ramps down otherwise. The display then ramps
    // toward the envelope's current value, smoothing it a second time.
    if (duckerGrEnvelope.getCurrentValue() < reduction)
        jumpTo (duckerGrEnvelope, reduction);
    else if (reduction != duckerGrEnvelope.getTargetValue())
        duckerGrEnvelope.setTargetValue (reduction);

    if (duckerGrEnvelope.getCurrentValue() != duckerGrDisplay.getTargetValue())
        duckerGrDisplay.setTargetValue (duckerGrEnvelope.getCurrentValue());
}

double PluginProcessor::getDuckerGainReduction() const noexcept
{
    // Mode 0 means ducking is off. Positions 0–3 are DLY, REV, D+R and OUT; with both modules on,
    // D+R averages them, so 4 and 2 read 3.
    if (getMirror (Param::duckingMode) == 0.0f)
        return 0.0;

    const float position = getMirror (Param::duckingPos);
    const bool delayOn = isOn (Param::bbdPower), reverbOn = isOn (Param::revPower);
    double value = 0.0;
    if (position == 0.0f)
        value = delayOn ? delayModule->getGainReduction() : 0.0;
    else if (position == 1.0f)
        value = reverbOn ? reverbModule->getGainReduction() : 0.0;
    else if (position == 2.0f)
    {
        const double scale = delayOn && reverbOn ? 0.5 : 1.0;
        value = (delayOn ? delayModule->getGainReduction() * scale : 0.0)
              + (reverbOn ? reverbModule->getGainReduction() * scale : 0.0);
    }
    else if (position == 3.0f)
        value = duckerGrReading.load (std::memory_order_relaxed);
    // The value is rounded to single precision before it is returned.
    return (double) (float) value;
}
