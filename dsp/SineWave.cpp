/*
 * Runs a sine oscillator that reads a single sine table shared by every instance and built once.
 * Each oscillator registers with its context so that sample-rate changes rescale its per-sample
 * table step, and it unregisters on destruction.
 */
#include "dsp/SineWave.h"

#include <array>

namespace stk
{

namespace
{
std::array<double, SineWave::TABLE_SIZE + 1> makeSineTable() noexcept
{
    std::array<double, SineWave::TABLE_SIZE + 1> table {};
    const double step = 1.0 / SineWave::TABLE_SIZE;

    // The extra entry at TABLE_SIZE holds the end of the full period.
    for (int i = 0; i <= SineWave::TABLE_SIZE; ++i)
        table[(std::size_t) i] = std::sin (i * 6.28318530717958 * step);

    return table;
}
} // namespace

const double* SineWave::sineTable() noexcept
{
    // Built once per process, on first use; function-local statics initialise thread-safely.
    static const std::array<double, TABLE_SIZE + 1> table = makeSineTable();
    return table.data();
}

SineWave::SineWave (DSPContext* context)
    : Generator (context)
{
    // Builds the shared table here rather than during the first tick.
    sineTable();
    context_->addClient (this);
}

SineWave::~SineWave()
{
    context_->removeClient (this);
}

void SineWave::sampleRateChanged (double newRate, double oldRate)
{
    // Keeps the frequency fixed: going from 44100 to 88200 Hz halves the table step.
    if (! context_->isSampleRateChangeIgnored())
        rate_.store (oldRate * rate_.load (std::memory_order_relaxed) / newRate, std::memory_order_relaxed);
}

void SineWave::setFrequency (double frequency) noexcept
{
    rate_.store (TABLE_SIZE * frequency / context_->sampleRate(), std::memory_order_relaxed);
}

void SineWave::reset() noexcept
{
    time_ = 0.0;
    lastFrame_[0] = 0.0;
}

StkFrames& SineWave::tick (StkFrames& frames, unsigned int channel) noexcept
{
    return tickChannel (frames, channel, [this] (double) noexcept { return tick(); });
}

} // namespace stk
