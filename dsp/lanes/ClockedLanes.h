#pragma once

#include "dsp/toolkit/DelayL.h"
#include "dsp/lanes/DoublePair.h"
#include "dsp/lanes/LaneSteps.h"

#include <cstdint>

namespace stk
{
// Delay lines side by side, one per lane of V (double or DoublePair), for a block in which each
// tick follows a setTargetDelay of its own (the bucket-brigade lines' clocked delays): the read
// position in - delay (plus the length when negative), its slots and fraction worked out for
// all lanes at once, the memory written and read per lane, with BasicDelayL's arithmetic to the
// bit. A delay that a line would correct (and report) goes to the lines themselves, and so does
// the tick after it; so does everything where a line cannot run side by side (a gliding one).
// After the block, finish() hands the lines their state.
template <typename V, typename Stored>
class ClockedLanes
{
public:
    using Line = BasicDelayL<Stored, false>;
    static constexpr int lanes = laneCount<V>;

    explicit ClockedLanes (Line* const* linesToRun) noexcept
    {
        for (int k = 0; k < lanes; ++k)
            lines[k] = linesToRun[k];
        load();
    }

    // setTargetDelay on each line.
    forcedinline void set (V delay) noexcept
    {
        alignas (16) double delays[2];
        spread (delay, delays);
        bool taken = active;
        for (int k = 0; k < lanes; ++k)
            taken = taken && lines[k]->takesDelay (delays[k]);

        if (! taken)
        {
            finish();
            for (int k = 0; k < lanes; ++k)
                lines[k]->setTargetDelay (delays[k]);
            direct = true;
            return;
        }

        lanesteps::readPosition (in, delay, lengths, out, next, alpha, omAlpha);
        lastDelay = delay;
        touched = true;
    }

    // tick on each line: the input written, then the read.
    forcedinline V tick (V input) noexcept
    {
        alignas (16) double values[2], more[2];
        spread (input, values);

        if (direct)
        {
            for (int k = 0; k < lanes; ++k)
                values[k] = lines[k]->tick (values[k]);
            direct = false;
            load();
            return lanesOf<V> (values);
        }

        for (int k = 0; k < lanes; ++k)
        {
            memory[k][inPoint[k]] = static_cast<Stored> (values[k]);
            if (++inPoint[k] == length[k])
                inPoint[k] = 0;
            values[k] = static_cast<double> (memory[k][out[k]]);
            more[k] = static_cast<double> (memory[k][next[k]]);
        }
        const V result = lanesOf<V> (values) * omAlpha + lanesOf<V> (more) * alpha;
        in = lanesteps::nextWritePosition (in, lengths);
        last = result;
        return result;
    }

    // Hands the lines the state the ticks side by side left them in.
    void finish() noexcept
    {
        if (! touched)
            return;
        alignas (16) double delays[2], alphas[2], omAlphas[2], lasts[2];
        spread (lastDelay, delays);
        spread (alpha, alphas);
        spread (omAlpha, omAlphas);
        spread (last, lasts);
        for (int k = 0; k < lanes; ++k)
            lines[k]->finishClockedRun (inPoint[k], delays[k], alphas[k], omAlphas[k], static_cast<std::uint32_t> (next[k]),
                                        lasts[k]);
        touched = false;
    }

private:
    // Takes the lines' state, at the start and after they ran by themselves. The write position
    // is kept both ways: as integers to address the memory, and as doubles for the read
    // position's arithmetic, so that no sample converts one into the other.
    void load() noexcept
    {
        alignas (16) double ins[2], lengthValues[2];
        active = true;
        for (int k = 0; k < lanes; ++k)
        {
            typename Line::ClockedRun run;
            active = lines[k]->startClockedRun (run) && active;
            memory[k] = run.memory;
            inPoint[k] = run.in;
            length[k] = run.length;
            ins[k] = static_cast<double> (run.in);
            lengthValues[k] = static_cast<double> (run.length);
        }
        in = lanesOf<V> (ins);
        lengths = lanesOf<V> (lengthValues);
    }

    Line* lines[2] {};
    bool active = false, touched = false, direct = false;
    Stored* memory[2] {};
    std::uint32_t inPoint[2] {}, length[2] {};
    alignas (16) std::int32_t out[2] {}, next[2] {};
    V in {}, lengths {}, alpha {}, omAlpha {}, lastDelay {}, last {};
};
} // namespace stk
