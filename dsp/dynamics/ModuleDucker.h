#pragma once

#include "dsp/dynamics/DuckCompressor.h"
#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The ducker at the end of each module: a compressor per channel scales the module's processed
// signal by the level of the module's input (the key), and the gain reduction is measured from
// the RMS levels before and after for the module's meter. The reading rises at once with more
// reduction, falls along a 0.5 s hold ramp and is smoothed by a 50 ms display ramp.
class ModuleDucker
{
public:
    // The parameter dispatch writes the compressors' fields directly.
    DuckCompressor left, right;

    // Host thread: compressors prepared, both readings back to 0 with their ramp lengths.
    void prepare (double sampleRate) noexcept;

    // Audio thread: ducks channels 0 (and 1 when the key is stereo) of signal by key, then
    // updates the reading. key and signal have the same length.
    void process (const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& signal) noexcept;

    // Any thread: the display ramp's value in dB as of the last processed block.
    double getGainReduction() const noexcept { return displayedReduction; }

private:
    static float levelInDecibels (const juce::AudioBuffer<double>& buffer) noexcept;

    double sampleRate = 44100.0;
    juce::SmoothedValue<double> display { 0.0 };
    juce::SmoothedValue<double> hold { 0.0 };
    RelaxedAtomic<double> displayedReduction { 0.0 };
};
