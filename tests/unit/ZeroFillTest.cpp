#include <gtest/gtest.h>

#include "dsp/toolkit/ZeroFill.h"

#include <vector>

namespace
{
template <typename Sample>
void checkZeroFill()
{
    // Starts on and off the 16-byte boundaries, lengths shorter than a step, whole steps and
    // steps with a tail: exactly the slots asked for become 0, the neighbours keep their values.
    for (std::size_t offset = 0; offset < 5; ++offset)
        for (const std::size_t n : { 0, 1, 3, 15, 16, 17, 64, 100 })
        {
            std::vector<Sample> memory (128, Sample (7));
            zeroFill (memory.data() + offset, n);
            for (std::size_t i = 0; i < memory.size(); ++i)
                ASSERT_EQ (memory[i], i >= offset && i < offset + n ? Sample (0) : Sample (7))
                    << "offset " << offset << ", n " << n << ", slot " << i;
        }
}
} // namespace

TEST (ZeroFill, ZeroesExactlyTheSlotsAskedFor)
{
    checkZeroFill<float>();
    checkZeroFill<double>();
}
