#pragma once

#include "dsp/lanes/DoublePair.h"
#include "dsp/toolkit/MSmoother.h"


// MSmoother::getNextValue for one smoother (double) or two side by side (DoublePair): the step,
// the snap to the target, and no step at the target, with the same arithmetic per lane.
template <typename V>
struct LaneSmoother
{
    V current, coefficient;

    V step (V target) noexcept
    {
        const V moved = (target - current) * coefficient + current;
        const V snapped = whereGreater (same<V> (MSmoother::threshold), absolute (target - moved), target, moved);
        current = whereEqual (current, target, target, snapped);
        return current;
    }
};
