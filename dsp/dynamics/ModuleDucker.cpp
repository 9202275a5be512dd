/*
 * Ducks a module's processed signal by its input. A compressor per channel scales channels 0 and 1
 * by the key, and any compressor whose envelope went non-finite is re-prepared. The drop in mean
 * RMS level across the block drives a held, smoothed gain-reduction reading. prepare must run
 * before process, since it sets the rate and ramp lengths that process advances.
 */
#include "dsp/dynamics/ModuleDucker.h"

#include "dsp/dynamics/LevelMath.h"

#include <cmath>

void ModuleDucker::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    left.prepare (sampleRate);
    right.prepare (sampleRate);

    // At 44100 Hz the display ramp spans 2205 samples and the hold ramp 22050.
    display.reset (static_cast<int> (std::floor (sampleRate * static_cast<double> (0.05f))));
    hold.reset (static_cast<int> (std::floor (sampleRate * 0.5)));
    display.setCurrentAndTargetValue (0.0);
    hold.setCurrentAndTargetValue (0.0);
    displayedReduction = 0.0;
}

float ModuleDucker::levelInDecibels (const juce::AudioBuffer<double>& buffer) noexcept
{
    const float mean = LevelMath::meanRms (buffer);

    // Also returns -100 for NaN, which fails the comparison.
    if (! (mean > 0.0f))
        return -100.0f;

    return std::max (-100.0f, 20.0f * std::log10 (mean));
}

void ModuleDucker::process (const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& signal) noexcept
{
    const int numSamples = key.getNumSamples();
    const float before = levelInDecibels (signal);

    if (signal.getNumChannels() > 0 && key.getNumChannels() > 0)
    {
        // A mono key leaves channel 1 untouched, even when the signal has two channels.
        const bool stereo = key.getNumChannels() == 2 && signal.getNumChannels() > 1;
        const double* keyL = key.getReadPointer (0);
        const double* keyR = stereo ? key.getReadPointer (1) : nullptr;
        double* outL = signal.getWritePointer (0);
        double* outR = stereo ? signal.getWritePointer (1) : nullptr;

        left.processBlock (keyL, outL, numSamples);
        if (stereo)
            right.processBlock (keyR, outR, numSamples);
    }

    // A non-finite key would leave the envelope, and so the gain, non-finite for good.
    for (auto* compressor : { &left, &right })
        if (! std::isfinite (compressor->getDetector().getEnvelope()))
            compressor->prepare (sampleRate);

    const float after = levelInDecibels (signal);

    // Both ramps advance by this block before their targets change.
    display.skip (numSamples);
    hold.skip (numSamples);

    auto reduction = static_cast<double> (before - after);
    if (! std::isfinite (reduction)) // a block with a non-finite sample must not stick in the meter
        reduction = 0.0;

    // With hold at 3 dB, a 5 dB reduction jumps to 5 at once, while 2 dB starts a ramp down from
    // 3.
    if (hold.getCurrentValue() < reduction)
        hold.setCurrentAndTargetValue (reduction);
    else if (reduction != hold.getTargetValue())
        hold.setTargetValue (reduction);

    display.setTargetValue (hold.getCurrentValue());
    displayedReduction = display.getCurrentValue();
}
