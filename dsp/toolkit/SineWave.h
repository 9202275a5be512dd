#pragma once

#include "dsp/toolkit/Generator.h"

#include <atomic>
#include <cmath>

namespace stk
{

// Sine oscillator reading a 2048-point table (plus a guard point) with linear interpolation.
// It registers with its context so that its frequency survives a sample-rate change.
class SineWave : public Generator
{
public:
    static constexpr int TABLE_SIZE = 2048;

    explicit SineWave (DSPContext* context);
    ~SineWave() override;

    // Rescales the phase increment so the frequency stays the same, unless the context
    // ignores rate changes.
    void sampleRateChanged (double newRate, double oldRate) override;

    // Safe to call from another thread while the oscillator runs: the increment is one atomic.
    void setFrequency (double frequency) noexcept;

    void reset() noexcept;

    double tick() noexcept
    {
        const double* table = table_;

        if (! (std::abs (time_) < maxUnwrappedTime))
            time_ = std::isfinite (time_) ? std::fmod (time_, double (TABLE_SIZE)) : 0.0;

        while (time_ < 0.0)
            time_ += TABLE_SIZE;
        while (time_ >= TABLE_SIZE)
            time_ -= TABLE_SIZE;

        iIndex_ = static_cast<unsigned int> (time_);
        alpha_ = time_ - iIndex_;
        double out = table[iIndex_];
        out += alpha_ * (table[iIndex_ + 1] - out);

        time_ += rate_.load (std::memory_order_relaxed);
        lastFrame_[0] = out;
        return out;
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;

    // `count` ticks of two oscillators, side by side in two lanes while both run forwards at
    // less than a table per tick (otherwise one after the other): the same outputs and phases.
    static void tickPair (SineWave& first, SineWave& second, int count, double* firstOut, double* secondOut) noexcept;

    // A run of steady ticks outside the oscillator (phase in [0, 2 tables), rate in [0, 1 table):
    // each tick wraps at most once, downwards) starts from the phase and the rate and leaves the
    // oscillator where the ticks would.
    bool isSteady() const noexcept;
    double getPhase() const noexcept { return time_; }
    double getRate() const noexcept { return rate_.load (std::memory_order_relaxed); }
    void finishSteadyRun (double phase, unsigned int index, double alpha, double lastOut) noexcept;

    // The shared table: entry i = sin(i * 6.28318530717958 / 2048), entry 2048 repeats entry 0.
    static const double* sineTable() noexcept;

protected:
    // Beyond this the wrapping loops would run for a long time; such phases only arise from
    // absurd increments and are folded back at once.
    static constexpr double maxUnwrappedTime = 1.0e6;

    // The shared table, fetched once at construction rather than through the guarded static on
    // every tick.
    const double* const table_ = sineTable();
    double time_ = 0.0;
    std::atomic<double> rate_ { 1.0 };
    unsigned int iIndex_ = 0;
    double alpha_ = 0.0;
};

} // namespace stk
