#pragma once

#include "dsp/lanes/DoublePair.h"
#include "dsp/lanes/LaneSmoother.h"
#include "dsp/lanes/LaneSteps.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace stk
{
template <typename Stored, bool Windowed> class BasicDelayL;
using DelayL = BasicDelayL<double, false>;
class SineWave;
} // namespace stk

// Delay lines whose delays follow sine oscillators, read a stretch ahead of their inputs: neither
// the oscillators nor the glides depend on the signal, and while every delay stays longer than the
// stretch no read meets a sample of it. Each line's oscillator ticks, its target becomes
// single (oscillator x depth) + centre, its glide takes a step toward the target and the line
// reads at the new delay, exactly as ticking oscillator and line sample by sample would.
namespace modulatedreads
{
// Reads `count` ticks ahead for four lines and their oscillators (outs: one array per line),
// where the oscillators run steadily and every delay the glides can take stays inside the lines
// and longer than the stretch; returns false, changing nothing, otherwise. On true each owner hands
// the ticks' inputs to the line's writeInputs next. Four lines side by side where the processor
// has AVX, unless `wide` is false; two and two otherwise.
bool readAhead (stk::DelayL* const* lines, stk::SineWave* const* oscillators, const double* centres, double depth,
                int count, double* const* outs, bool wide = true) noexcept;

// One line and its oscillator, as plain numbers: where a run starts, and where it ends.
struct Lane
{
    double phase, rate;         // the oscillator's, in table samples
    double centre;              // of the targets
    double delay, coefficient;  // the glide's value and speed
    double in;                  // the write position
    const double* memory;
    std::uint32_t length;

    // After the run: the oscillator's index, fraction and output, and the line's last target and
    // read fractions and slot.
    unsigned int index = 0;
    double fraction = 0.0, wave = 0.0, target = 0.0, alpha = 0.0, omAlpha = 0.0;
    std::uint32_t next = 0;
};

// The run for the lanes of V (two, or four in the AVX build), as SineWave::tick, the target's
// rounding and BasicDelayL's gliding tick compute them, one lane per line.
template <typename V>
forcedinline void run (Lane* lanes, const double* table, double tableSize, double depth, int count, double* const* outs) noexcept
{
    using lanesteps::lanesFromValues;
    constexpr int n = laneCount<V>;
    alignas (32) double values[n], more[n];
    double phases[n], rates[n], centres[n], delays[n], coefficients[n], ins[n], lengthValues[n];
    for (int k = 0; k < n; ++k)
    {
        phases[k] = lanes[k].phase;
        rates[k] = lanes[k].rate;
        centres[k] = lanes[k].centre;
        delays[k] = lanes[k].delay;
        coefficients[k] = lanes[k].coefficient;
        ins[k] = lanes[k].in;
        lengthValues[k] = static_cast<double> (lanes[k].length);
    }

    const V zero = same<V> (0.0), size = same<V> (tableSize), scale = same<V> (depth);
    const V rate = lanesFromValues<V> (rates), centre = lanesFromValues<V> (centres);
    const V lengths = lanesFromValues<V> (lengthValues);
    V phase = lanesFromValues<V> (phases), in = lanesFromValues<V> (ins);
    LaneSmoother<V> glide { lanesFromValues<V> (delays), lanesFromValues<V> (coefficients) };
    V fraction = zero, wave = zero, target = zero, delay = zero, alpha = zero, omAlpha = zero;
    alignas (16) std::int32_t index[n] {}, slot[n] {}, next[n] {};

    for (int i = 0; i < count; ++i)
    {
        // The oscillator, then the glide step toward the target and the read at the new delay.
        wave = lanesteps::steadySineTick (phase, rate, size, table, index, fraction);
        target = roundedToSingle (wave * scale) + centre;
        delay = glide.step (target);
        lanesteps::readPosition (in, delay, lengths, slot, next, alpha, omAlpha);

        // The tick's read.
        for (int k = 0; k < n; ++k)
        {
            values[k] = lanes[k].memory[slot[k]];
            more[k] = lanes[k].memory[next[k]];
        }
        const V out = lanesFromValues<V> (values) * omAlpha + lanesFromValues<V> (more) * alpha;
        spread (out, values);
        for (int k = 0; k < n; ++k)
            outs[k][i] = values[k];

        in = lanesteps::nextWritePosition (in, lengths);
    }

    alignas (32) double ends[7][n];
    const V finals[7] { phase, fraction, wave, target, delay, alpha, omAlpha };
    for (int r = 0; r < 7; ++r)
        spread (finals[r], ends[r]);
    for (int k = 0; k < n; ++k)
    {
        Lane& lane = lanes[k];
        lane.phase = ends[0][k];
        lane.fraction = ends[1][k];
        lane.wave = ends[2][k];
        lane.target = ends[3][k];
        lane.delay = ends[4][k];
        lane.alpha = ends[5][k];
        lane.omAlpha = ends[6][k];
        lane.index = static_cast<unsigned int> (index[k]);
        lane.next = static_cast<std::uint32_t> (next[k]);
    }
}

// run for four lanes in 256-bit registers: only where the processor has AVX.
void runWide (Lane* lanes, const double* table, double tableSize, double depth, int count, double* const* outs) noexcept;
} // namespace modulatedreads
