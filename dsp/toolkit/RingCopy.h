#pragma once

#include <algorithm>

// Copies between a run of samples and a ring of `size` slots, starting at slot `at` of the ring:
// at most two pieces, up to the end of the ring and then from its start (n never exceeds size).
template <typename From, typename To>
void copyIntoRing (const From* from, int n, To* ring, int size, int at) noexcept
{
    const int first = std::min (n, size - at);
    std::copy (from, from + first, ring + at);
    std::copy (from + first, from + n, ring);
}

template <typename From, typename To>
void copyOutOfRing (const From* ring, int size, int at, To* to, int n) noexcept
{
    const int first = std::min (n, size - at);
    std::copy (ring + at, ring + at + first, to);
    std::copy (ring, ring + (n - first), to + first);
}
