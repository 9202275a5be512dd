#pragma once

#include "dsp/toolkit/RelaxedAtomic.h"

// Smoothed mean square of a key signal: a one-pole follower with separate attack and release
// coefficients. A time T in milliseconds gives the coefficient e^(-2 pi 1000 / (sampleRate T)),
// a time constant of T / (2 pi) ms.
class RmsEnvelopeFollower
{
public:
    RmsEnvelopeFollower() noexcept;

    // Host thread: takes the rate, recomputes the coefficients and clears the envelope.
    void prepare (double newSampleRate, double attackMs, double releaseMs) noexcept;

    // Any thread: recomputes the coefficients from the times and the current rate.
    void setTimes (double attackMs, double releaseMs) noexcept;

    // Audio thread: advances by one key sample after another, squaring each, and writes each new
    // mean square as computed, before it is stored in single precision; the coefficients are
    // read once.
    void processKeys (const double* keys, double* meanSquares, int n) noexcept
    {
        const double attack = attackCoefficient.load(), release = releaseCoefficient.load();
        float state = envelope;
        for (int i = 0; i < n; ++i)
        {
            const double squaredKey = keys[i] * keys[i];
            const double previous = state;
            const double next = (previous - squaredKey) * (squaredKey > previous ? attack : release) + squaredKey;
            state = static_cast<float> (next);
            meanSquares[i] = next;
        }
        envelope = state;
    }

    float getEnvelope() const noexcept { return envelope; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    // -2 pi 1000 / 44100 cut to three digits: the value until the first prepare.
    static constexpr double initialK = -0.142;

    static double coefficientFor (double kValue, double timeMs) noexcept;

    float envelope = 0.0f;
    double sampleRate = 44100.0;
    RelaxedAtomic<double> k { initialK };
    RelaxedAtomic<double> attackCoefficient;
    RelaxedAtomic<double> releaseCoefficient;
};
