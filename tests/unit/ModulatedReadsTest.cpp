// Four modulated lines read ahead of their inputs, two and two or four side by side, against the
// same lines and oscillators ticked sample by sample.
#include <gtest/gtest.h>

#include "dsp/toolkit/DSPContext.h"
#include "dsp/toolkit/DelayL.h"
#include "dsp/lanes/ModulatedReads.h"
#include "dsp/toolkit/SineWave.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct ModulatedLines
{
    explicit ModulatedLines (DSPContext& context)
    {
        const unsigned long maxima[4] { 999, 1299, 2099, 2999 };
        const double frequencies[4] { 31.0, 0.7, 13.3, 2.9 }; // some wrap the table often
        for (int k = 0; k < 4; ++k)
        {
            lines[(size_t) k] = std::make_unique<stk::DelayL> (&context, 0.0, maxima[k]);
            lines[(size_t) k]->prepare ({ 48000.0, 4096, 1 });
            lines[(size_t) k]->setGlide (true);
            waves[(size_t) k] = std::make_unique<stk::SineWave> (&context);
            waves[(size_t) k]->setFrequency (frequencies[k]);
        }
    }

    std::vector<double> tick (int count, double depth, const double* centres, long time)
    {
        std::vector<double> out (4 * (size_t) count);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
            {
                const double target = static_cast<double> (static_cast<float> (waves[(size_t) k]->tick() * depth)) + centres[k];
                lines[(size_t) k]->setTargetDelay (target);
                out[(size_t) (k * count + i)] = lines[(size_t) k]->tick (input (k, time + i));
            }
        return out;
    }

    static double input (int k, long t) { return std::sin (0.01 * (double) (k + 1) * (double) t); }

    std::array<std::unique_ptr<stk::DelayL>, 4> lines;
    std::array<std::unique_ptr<stk::SineWave>, 4> waves;
};
} // namespace

// The same outputs, delays and oscillator outputs stretch after stretch, across the wraps of the
// memories and of the sine table; stretches whose delays could reach into the stretch or beyond a
// line (the glides start at 0, and now and then the depth is too large) are refused and change
// nothing.
TEST (ModulatedReads, ReadingAheadGivesWhatTickingGives)
{
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE (wide ? "four side by side (where the processor allows)" : "two and two");
        DSPContext context;
        context.setSampleRate (48000.0);
        ModulatedLines ahead (context), ticked (context);
        const double centres[4] { 500.0, 700.0, 1500.0, 2400.0 };

        long time = 0;
        int accepted = 0, refused = 0;
        for (int stretch = 0; stretch < 160; ++stretch)
        {
            const int count = stretch % 4 == 0 ? 1 : (stretch % 4 == 1 ? 256 : (stretch % 4 == 2 ? 100 : 37));
            const double depth = stretch % 5 == 4 ? 300.0 : 40.0;
            const auto expected = ticked.tick (count, depth, centres, time);

            std::vector<double> out (4 * (size_t) count);
            double* outs[4] { out.data(), out.data() + count, out.data() + 2 * count, out.data() + 3 * count };
            stk::DelayL* lines[4];
            stk::SineWave* waves[4];
            for (int k = 0; k < 4; ++k)
            {
                lines[k] = ahead.lines[(size_t) k].get();
                waves[k] = ahead.waves[(size_t) k].get();
            }

            if (modulatedreads::readAhead (lines, waves, centres, depth, count, outs, wide))
            {
                ++accepted;
                for (int k = 0; k < 4; ++k)
                {
                    std::vector<double> inputs ((size_t) count);
                    for (int i = 0; i < count; ++i)
                        inputs[(size_t) i] = ModulatedLines::input (k, time + i);
                    lines[k]->writeInputs (count, inputs.data());
                }
            }
            else
            {
                ++refused;
                out = ahead.tick (count, depth, centres, time);
            }
            time += count;

            ASSERT_EQ (out, expected) << "stretch " << stretch;
            for (size_t k = 0; k < 4; ++k)
            {
                ASSERT_EQ (ahead.lines[k]->getDelay(), ticked.lines[k]->getDelay()) << "stretch " << stretch;
                ASSERT_EQ (ahead.lines[k]->lastOut(), ticked.lines[k]->lastOut());
                ASSERT_EQ (ahead.waves[k]->lastOut(), ticked.waves[k]->lastOut());
            }
        }
        EXPECT_GT (accepted, 80);
        EXPECT_GT (refused, 8);
    }
}
