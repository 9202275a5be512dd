/*
 * Turns attack and release times in milliseconds into the follower's coefficients. The constructor
 * uses the fixed initial k, prepare derives k from the sample rate and clears the envelope, and
 * setTimes recomputes both coefficients through coefficientFor.
 */
#include "dsp/dynamics/RmsEnvelopeFollower.h"

#include <juce_core/juce_core.h>

#include <cmath>

RmsEnvelopeFollower::RmsEnvelopeFollower() noexcept
    : attackCoefficient (coefficientFor (initialK, 1.0)),
      releaseCoefficient (coefficientFor (initialK, 100.0))
{
}

double RmsEnvelopeFollower::coefficientFor (double kValue, double timeMs) noexcept
{
    // Times this short make the envelope jump to the key's mean square.
    return timeMs < 0.001 ? 0.0 : std::exp (kValue / timeMs);
}

void RmsEnvelopeFollower::prepare (double newSampleRate, double attackMs, double releaseMs) noexcept
{
    sampleRate = newSampleRate;
    // At 48000 Hz, k is about -0.1309, so a 10 ms time gives e^-0.01309, about 0.987.
    k = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    // This must follow the update of k, because setTimes reads it.
    setTimes (attackMs, releaseMs);
    envelope = 0.0f;
}

void RmsEnvelopeFollower::setTimes (double attackMs, double releaseMs) noexcept
{
    // Reading k once gives both coefficients the same value.
    const double kValue = k;
    attackCoefficient = coefficientFor (kValue, attackMs);
    releaseCoefficient = coefficientFor (kValue, releaseMs);
}
