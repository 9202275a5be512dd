#pragma once

// dsp/dynamics: level-driven stages: the duckers (gain computer, envelope follower, the modules'
// duckers), their quick decibel conversions, the clipper and the level measures of the meters.

#include "dsp/toolkit/RelaxedAtomic.h"
#include "dsp/dynamics/RmsEnvelopeFollower.h"

namespace duckestimates
{
struct Curve;
}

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
    // The gain computer runs over several samples side by side, and one sample at a time where a
    // quick conversion must hand over to the library; with `sideBySide` false always one at a
    // time (the same samples either way).
    void processBlock (const double* key, double* x, int numSamples, bool sideBySide = true) noexcept;

    const RmsEnvelopeFollower& getDetector() const noexcept { return detector; }

    // For n values: (20 log10 (sqrt (meanSquare)), at least -100) - threshold, in single
    // precision, and 10^(dB / 20) in single precision, powf (10, dB * 0.05f) bit for bit. Both work
    // four values at a time where the processor has AVX, unless `wide` is false.
    static void decibelsAboveThreshold (const double* meanSquares, double threshold, float* diffs, int n,
                                        bool wide = true) noexcept;
    static void gainsOf (const float* dBs, float* gains, int n, bool wide = true) noexcept;

private:
    // The settings as the gain curve takes them.
    duckestimates::Curve readCurve() const noexcept;

    // The gain computer for one mean square, and for at most one stretch of them side by side:
    // the gain (a float held as a double), and in duck mode 0 in `keep` where the ducking
    // silences the sample (1 elsewhere).
    static void gainOf (const duckestimates::Curve& curve, double meanSquare, double& gain, double& keep) noexcept;
    static void gainsSideBySide (const duckestimates::Curve& curve, const double* meanSquares, double* gains,
                                 double* keeps, int n) noexcept;

    // The two conversions for at most one stretch of values.
    static void decibelsInStretch (const double* meanSquares, double threshold, float* diffs, int n, bool wide) noexcept;
    static void gainsInStretch (const float* dBs, float* gains, int n, bool wide) noexcept;

    RmsEnvelopeFollower detector;
};
