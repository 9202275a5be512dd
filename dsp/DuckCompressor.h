#pragma once

#include "dsp/RelaxedAtomic.h"
#include "dsp/RmsEnvelopeFollower.h"

// Gain computer of a ducker: follows the RMS level of a key and scales another signal by a gain
// that depends on how far the key lies above or below the threshold. One instance per channel.
//
// The owner writes the control fields directly (from any thread) and then calls update().
class DuckCompressor
{
public:
    enum Mode
    {
        duck = 0, // turned down while the key is loud
        kcud = 1, // turned down while the key is quiet
        gate = 2  // like kcud with five times the slope
    };

    DuckCompressor() noexcept;

    RelaxedAtomic<double> threshold { 0.0 }; // dB
    RelaxedAtomic<double> ratio { 1.0 };     // 1 or more; 1 changes nothing
    RelaxedAtomic<double> attack { 1.0 };    // ms
    RelaxedAtomic<double> release { 100.0 }; // ms
    RelaxedAtomic<double> knee { 0.0 };      // dB; 0 is a hard knee
    RelaxedAtomic<int> mode { kcud };

    // Any thread, after writing the fields.
    void update() noexcept;

    // Host thread: new rate, coefficients recomputed, envelope cleared.
    void prepare (double sampleRate) noexcept;

    // Audio thread: advances the detector by one key sample and returns x scaled by the gain.
    double processSample (double key, double x) noexcept;

    // Audio thread: processSample over a block, x scaled in place; the settings are read once.
    void processBlock (const double* key, double* x, int numSamples) noexcept;

    const RmsEnvelopeFollower& getDetector() const noexcept { return detector; }

    // (20 log10 (sqrt (meanSquare)), at least -100) - threshold, in single precision.
    static float decibelsAboveThreshold (double meanSquare, double threshold) noexcept;
    // 10^(dB / 20) in single precision: powf (10, dB * 0.05f) bit for bit.
    static float gainOf (float dB) noexcept;

private:
    struct Settings
    {
        double threshold, kneeWidth;
        float o, m;
        int mode;
    };

    Settings readSettings() const noexcept;
    double scale (const Settings& settings, double meanSquare, double x) noexcept;

    // gainOf (dB), recomputed only when the decibels differ from the last call's: below the
    // threshold (or above it, by mode) they stay exactly 0 sample after sample.
    float gainFromDecibels (float dB) noexcept;

    RmsEnvelopeFollower detector;
    float lastGainDb = 0.0f;  // audio thread only
    float lastGain = 1.0f;    // 10^(0 / 20)
};
