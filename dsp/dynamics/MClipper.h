#pragma once

#include "dsp/toolkit/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Clipper of the wet path: holds every sample within the threshold, hard on the negative side and
// through a soft knee centred on the threshold on the positive side. It keeps no signal state.
class MClipper
{
public:
    RelaxedAtomic<double> threshold { 0.0 }; // ceiling in dB, full scale = 0 dB
    RelaxedAtomic<double> knee { 10.0 };     // width in dB of the knee
    RelaxedAtomic<bool> soft { true };       // knee on the positive side

    // Audio thread: clips every sample of every channel in place.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // 10^(dB / 20), or 0 at -100 dB and below.
    static double levelFromDecibels (double dB) noexcept;
};
