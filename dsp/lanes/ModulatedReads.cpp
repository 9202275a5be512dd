/*
 * Reads a stretch of output ahead for four sine-modulated delay lines: each line and oscillator is
 * checked and copied into a Lane, the lanes then run four wide under AVX or as two pairs, and each
 * lane's end state goes back to its oscillator and line.
 */
#include "dsp/lanes/ModulatedReads.h"

#include "dsp/lanes/CpuFeatures.h"
#include "dsp/toolkit/DelayL.h"
#include "dsp/toolkit/SineWave.h"

#include <cmath>

namespace modulatedreads
{
bool readAhead (stk::DelayL* const* lines, stk::SineWave* const* oscillators, const double* centres, double depth,
                int count, double* const* outs, bool wide) noexcept
{
    // The oscillators' outputs lie within +-1 (the table's entries and the points between them),
    // so every target lies within the depth of its centre, give or take the roundings.
    const double reach = std::abs (depth) * (1.0 + 1.0e-6);
    Lane lanes[4];
    for (int k = 0; k < 4; ++k)
    {
        // The extra part grows with the centre, leaving room for the rounding of large centres
        // plus the wave.
        const double margin = reach + 1.0e-6 * std::abs (centres[k]);
        if (! oscillators[k]->isSteady() || ! lines[k]->glideStaysInside (count, centres[k] - margin, centres[k] + margin))
            return false;

        const auto glide = lines[k]->startGlideRun();
        lanes[k] = { oscillators[k]->getPhase(), oscillators[k]->getRate(), centres[k], glide.delay, glide.coefficient,
                     glide.in, glide.memory, glide.length };
    }

    const double* table = stk::SineWave::sineTable();
    constexpr double tableSize = stk::SineWave::TABLE_SIZE;
    if (wide && cpufeatures::hasAvx())
    {
        runWide (lanes, table, tableSize, depth, count, outs);
    }
    else
    {
        // Lanes 0 and 1 first, then lanes 2 and 3 with their own output arrays.
        run<DoublePair> (lanes, table, tableSize, depth, count, outs);
        run<DoublePair> (lanes + 2, table, tableSize, depth, count, outs + 2);
    }

    for (int k = 0; k < 4; ++k)
    {
        const Lane& lane = lanes[k];
        oscillators[k]->finishSteadyRun (lane.phase, lane.index, lane.fraction, lane.wave);
        // The last output written is handed to the line, so count must be at least one.
        lines[k]->finishGlideRun (lane.delay, lane.alpha, lane.omAlpha, lane.next, lane.target, outs[k][count - 1]);
    }
    return true;
}
} // namespace modulatedreads
