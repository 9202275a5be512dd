#include <gtest/gtest.h>

#include "dsp/lanes/TapSum.h"

#include <juce_core/juce_core.h>

#include <vector>

// Each step of a tap sum gives the scalar single-precision formula to the bit, four or two
// samples at a time and for the samples left over, from any start in memory.
TEST (TapSum, StepsGiveTheScalarFormula)
{
    juce::Random random (3);
    for (const bool wide : { true, false })
        for (const int n : { 0, 1, 2, 3, 5, 8, 255, 256 })
            for (const int start : { 0, 1 })
            {
                std::vector<double> x ((size_t) (n + start)), sums ((size_t) (n + start)), expected;
                for (auto& v : x)
                    v = 4.0 * random.nextDouble() - 2.0;
                for (auto& v : sums)
                    v = static_cast<double> (static_cast<float> (random.nextDouble()));

                for (const auto step : { tapsum::Step::first, tapsum::Step::add, tapsum::Step::subtract })
                {
                    expected = sums;
                    for (int i = start; i < n + start; ++i)
                    {
                        const double term = x[(size_t) i] * 0.6;
                        const double s = step == tapsum::Step::first ? term
                                         : step == tapsum::Step::add ? expected[(size_t) i] + term
                                                                      : expected[(size_t) i] - term;
                        expected[(size_t) i] = static_cast<double> (static_cast<float> (s));
                    }
                    tapsum::take (sums.data() + start, x.data() + start, n, 0.6, step, wide);
                    ASSERT_EQ (sums, expected) << "n " << n << ", start " << start << (wide ? ", wide" : "");
                }
            }
}
