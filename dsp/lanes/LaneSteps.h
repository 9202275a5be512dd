#pragma once

// Steps of SineWave and BasicDelayL worked out for several oscillators or lines side by side, one
// per lane of V (double, DoublePair or, where compiled for AVX, DoubleQuad), with their
// arithmetic to the bit. (Kept apart from DoublePair.h so that an AVX build compiles them for AVX
// together with the code that uses them: code compiled for the ordinary target cannot inline the
// AVX type's operations.)
#include "dsp/lanes/DoublePair.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace lanesteps
{
// A value per lane from one double per lane, built from the values themselves: for values just
// worked out one lane at a time (lanesOf loads a stretch that lies in memory).
template <typename V>
forcedinline V lanesFromValues (const double* values) noexcept
{
    if constexpr (laneCount<V> == 1)
        return values[0];
    else if constexpr (laneCount<V> == 2)
        return V::of (values[0], values[1]);
    else
        return V::of (values[0], values[1], values[2], values[3]);
}

// One tick of steadily running sine oscillators (phase in [0, 2 tables), rate in [0, 1 table)):
// the phase wraps down once if it must, its whole part (to `index`) picks the table entry and its
// fraction interpolates to the next, and the phase moves on by the rate. Returns the output.
template <typename V>
forcedinline V steadySineTick (V& phase, V rate, V tableSize, const double* table, std::int32_t* index,
                               V& fraction) noexcept
{
    constexpr int n = laneCount<V>;
    phase = whereGreater (tableSize, phase, phase, phase - tableSize);
    fraction = phase - wholePart (phase, index);
    alignas (32) double entries[n], nextEntries[n];
    for (int k = 0; k < n; ++k)
    {
        entries[k] = table[index[k]];
        nextEntries[k] = table[index[k] + 1];
    }
    const V entry = lanesFromValues<V> (entries);
    const V out = entry + fraction * (lanesFromValues<V> (nextEntries) - entry);
    phase = phase + rate;
    return out;
}

// The read position of lines for a delay: in - delay, plus the length when negative (the delay is
// shorter than the length, so once is enough). Its slot goes to `slot` (0 where the position
// rounds up to the length) and the slot after it to `next`; alpha is the fraction between them.
template <typename V>
forcedinline void readPosition (V in, V delay, V lengths, std::int32_t* slot, std::int32_t* next, V& alpha,
                                V& omAlpha) noexcept
{
    const V zero = same<V> (0.0), one = same<V> (1.0);
    V position = in - delay;
    position = whereGreater (zero, position, position + lengths, position);
    const V whole = wholePart (position, slot);
    alpha = position - whole;
    omAlpha = one - alpha;
    const V first = whereEqual (whole, lengths, zero, whole);
    const V second = first + one;
    wholePart (first, slot);
    wholePart (whereEqual (second, lengths, zero, second), next);
}

// The write position after a tick: one on, wrapping at the length.
template <typename V>
forcedinline V nextWritePosition (V in, V lengths) noexcept
{
    const V moved = in + same<V> (1.0);
    return whereEqual (moved, lengths, same<V> (0.0), moved);
}
} // namespace lanesteps
