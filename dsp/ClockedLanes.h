#pragma once

#include "dsp/DelayL.h"
#include "dsp/DoublePair.h"
#include "dsp/LaneSteps.h"

#include <cstdint>

namespace stk
{
// Delay lines side by side, one per lane of V (double or DoublePair), for a block in which each
// tick follows a setTargetDelay of its own (the bucket-brigade lines' clocked delays): the read
// position in - delay (plus the length when negative), its slots and fraction worked out for
// all lanes at once, the memory written and read per lane, with BasicDelayL's arithmetic to the
// bit. Not active where a line cannot run so (gliding, windowed); then the owner uses the lines
// directly, as it does for a delay that `accepts` refuses (the lines report and correct those),
// handing the state over with store() before and load() after.
template <typename V, typename Stored>
class ClockedLanes
{
public:
    using Line = stk::BasicDelayL<Stored, false>;
    static constexpr int lanes = laneCount<V>;

    ClockedLanes (Line* const* linesToRun, bool use) noexcept
    {
        for (int k = 0; k < lanes; ++k)
            lines[k] = linesToRun[k];
        active = use;
        load();
    }

    bool isActive() const noexcept { return active; }

    // Every lane's delay is one the line takes without correcting it.
    bool accepts (V delay) const noexcept
    {
        alignas (16) double values[2];
        spread (delay, values);
        for (int k = 0; k < lanes; ++k)
            if (! (values[k] >= 0.0) || values[k] + 1.0 > static_cast<double> (length[k]))
                return false;
        return true;
    }

    // setTargetDelay on each line.
    forcedinline void set (V delay) noexcept
    {
        lanesteps::readPosition (in, delay, lengths, out, next, alpha, omAlpha);
        lastDelay = delay;
        touched = true;
    }

    // tick on each line: the input written, then the read.
    forcedinline V tick (V input) noexcept
    {
        alignas (16) double values[2], more[2];
        spread (input, values);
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

    // Hands the lines their state, before they are used directly and at the end of the block.
    void store() noexcept
    {
        if (! active || ! touched)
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

    // Takes the lines' state again after they were used directly.
    void load() noexcept
    {
        alignas (16) double ins[2], lengthValues[2];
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

private:
    Line* lines[2] {};
    bool active = false, touched = false;
    Stored* memory[2] {};
    std::uint32_t inPoint[2] {}, length[2] {};
    alignas (16) std::int32_t out[2] {}, next[2] {};
    V in {}, lengths {}, alpha {}, omAlpha {}, lastDelay {}, last {};
};
} // namespace stk
