/*
 * Implements a sine oscillator that reads a shared table and interpolates linearly between
 * entries, plus a fast path that ticks two oscillators side by side. The table is built once and
 * handed out as a pointer to every instance. Each instance registers with its context, so
 * sample-rate changes reach sampleRateChanged, and unregisters when destroyed. tickPair checks
 * that both oscillators are steady, steps both phases together, then hands phase, index, fraction
 * and last output back through finishSteadyRun, so a later tick() continues exactly where the run
 * stopped.
 */
#include "dsp/toolkit/SineWave.h"

#include "dsp/lanes/DoublePair.h"
#include "dsp/lanes/LaneSteps.h"

#include <array>

namespace stk
{

namespace
{
// The loop runs to i == TABLE_SIZE inclusive, so the extra guard entry holds one full cycle, the
// same value as entry 0. tick can then read table[index + 1] at index 2047 without wrapping.
std::array<double, SineWave::TABLE_SIZE + 1> makeSineTable() noexcept
{
    std::array<double, SineWave::TABLE_SIZE + 1> table {};
    const double step = 1.0 / SineWave::TABLE_SIZE;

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
    sineTable();
    context_->addClient (this);
}

SineWave::~SineWave()
{
    context_->removeClient (this);
}

void SineWave::sampleRateChanged (double newRate, double oldRate)
{
    // rate_ is table entries per sample, TABLE_SIZE * f / sampleRate, so scaling by old/new keeps
    // f fixed. For example, going from 48000 to 96000 turns a rate of 10 into 5.
    if (! context_->isSampleRateChangeIgnored())
        rate_.store (oldRate * rate_.load (std::memory_order_relaxed) / newRate, std::memory_order_relaxed);
}

void SineWave::setFrequency (double frequency) noexcept
{
    // For example, 2048 * 440 / 44100 gives about 20.43 table entries per sample.
    rate_.store (TABLE_SIZE * frequency / context_->sampleRate(), std::memory_order_relaxed);
}

void SineWave::reset() noexcept
{
    // The rate is kept, so the frequency survives a reset. iIndex_ and alpha_ are left as they are
    // because tick recomputes both from time_ before using them.
    time_ = 0.0;
    lastFrame_[0] = 0.0;
}

void SineWave::tickPair (SineWave& first, SineWave& second, int count, double* firstOut, double* secondOut) noexcept
{
    // This return must come before the write-back below, which reads firstOut[count - 1] and
    // secondOut[count - 1].
    if (count <= 0)
        return;

    // The slow path interleaves the two oscillators tick by tick. They share no state, so the
    // outputs match what each would produce alone.
    if (! first.isSteady() || ! second.isSteady())
    {
        for (int i = 0; i < count; ++i)
        {
            firstOut[i] = first.tick();
            secondOut[i] = second.tick();
        }
        return;
    }

    const double* table = sineTable();
    const DoublePair size = DoublePair::both (static_cast<double> (TABLE_SIZE));
    const DoublePair rate = DoublePair::of (first.getRate(), second.getRate());
    DoublePair time = DoublePair::of (first.time_, second.time_);
    DoublePair alpha = DoublePair::zero();
    // Carries each lane's table index through the steps. Lanes 0 and 1 are written back to first
    // and second after the loop.
    alignas (16) std::int32_t index[2] {};
    double* const outs[] { firstOut, secondOut };

    for (int i = 0; i < count; ++i)
        spreadAt (lanesteps::steadySineTick (time, rate, size, table, index, alpha), outs, i);

    // Stores the end state of the lanes in each oscillator, so a following tick() or tickPair
    // resumes from the same phase and reports the last sample written.
    first.finishSteadyRun (time.first(), static_cast<unsigned int> (index[0]), alpha.first(), firstOut[count - 1]);
    second.finishSteadyRun (time.second(), static_cast<unsigned int> (index[1]), alpha.second(), secondOut[count - 1]);
}

bool SineWave::isSteady() const noexcept
{
    const double rate = getRate();
    // Inside these bounds one downward wrap per tick keeps the phase in range. For example, time
    // 4000 with rate 2000 wraps once to 1952, then moves to 3952, which is still below 4096.
    return time_ >= 0.0 && time_ < 2.0 * TABLE_SIZE && rate >= 0.0 && rate < TABLE_SIZE;
}

void SineWave::finishSteadyRun (double phase, unsigned int index, double alpha, double lastOut) noexcept
{
    time_ = phase;
    iIndex_ = index;
    alpha_ = alpha;
    lastFrame_[0] = lastOut;
}

StkFrames& SineWave::tick (StkFrames& frames, unsigned int channel) noexcept
{
    // The incoming sample is ignored. Each frame of the channel is overwritten with the next
    // oscillator output.
    return tickChannel (frames, channel, [this] (double) noexcept { return tick(); });
}

} // namespace stk
