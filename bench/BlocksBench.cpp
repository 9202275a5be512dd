/*
 * Measures the per-sample cost of single toolkit blocks. Each benchmark sets up a left and a right
 * instance on a context at the bench sample rate. Each then passes runStereoBlocks a lambda that
 * routes channel 0 to the left instance and channel 1 to the right. The helper feeds the same
 * seeded noise block every run and reports time per stereo frame, so the figures compare directly
 * across blocks.
 */
#include "BenchSupport.h"

#include "dsp/toolkit/DSPContext.h"
#include "dsp/toolkit/DelayL.h"
#include "dsp/toolkit/Iir.h"
#include "dsp/toolkit/MSmoother.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/OnePoleHP.h"
#include "dsp/toolkit/OnePoleLP.h"
#include "dsp/toolkit/SineWave.h"

#include <cmath>
#include <memory>

using namespace k746bench;

namespace
{
struct StereoContext
{
    // Every block here reads the rate from the context, so it is set before any block is built.
    StereoContext() { context.setSampleRate (sampleRate); }
    DSPContext context;
};

// Fixed coefficient sets, so every run filters identically.
const std::vector<double> eighthOrderB { 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252,
                                         0.01781338547909389, 0.011916614276706006, 0.0035167456678036435,
                                         0.0003410959923962533, 6.65645917792087e-06 };
const std::vector<double> eighthOrderA { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445,
                                         1.8582518032024018, 0.3078982162978644, -0.4814563958537805,
                                         -0.07721597509005941 };
const std::vector<double> secondOrderB { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 };
const std::vector<double> secondOrderA { 1.0, -1.756724927511374, 0.9080592120760752 };

void iirBench (benchmark::State& state, const std::vector<double>& b, const std::vector<double>& a)
{
    StereoContext ctx;
    stk::Iir left (&ctx.context), right (&ctx.context);
    // Both channels get identical coefficients, with separate state per instance.
    for (auto* filter : { &left, &right })
        filter->setCoefficients (b, a);

    runStereoBlocks (state, [&] (int channel, double x) { return (channel == 0 ? left : right).tick (x); });
}
} // namespace

static void BM_Iir8thOrder (benchmark::State& state) { iirBench (state, eighthOrderB, eighthOrderA); }
BENCHMARK (BM_Iir8thOrder);

static void BM_Iir2ndOrder (benchmark::State& state) { iirBench (state, secondOrderB, secondOrderA); }
BENCHMARK (BM_Iir2ndOrder);

static void BM_DelayLFixed (benchmark::State& state)
{
    StereoContext ctx;
    stk::DelayL left (&ctx.context, 0.0, 4095), right (&ctx.context, 0.0, 4095);
    // 18 s at 48 kHz is 864000 samples. The requested delays of about 12000 samples lie well
    // inside that.
    left.setMaximumDelay ((unsigned long) (18 * sampleRate));
    right.setMaximumDelay ((unsigned long) (18 * sampleRate));
    // The fractional parts force interpolation on every tick, and the two channels use different
    // delays.
    left.setDelay (12000.25);
    right.setDelay (13000.75);

    runStereoBlocks (state, [&] (int channel, double x) { return (channel == 0 ? left : right).tick (x); });
}
BENCHMARK (BM_DelayLFixed);

static void BM_DelayLGliding (benchmark::State& state)
{
    // The target jumps every block, so every tick takes a smoother step and sets the delay.
    StereoContext ctx;
    stk::DelayL left (&ctx.context, 0.0, 4095), right (&ctx.context, 0.0, 4095);
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };

    for (auto* line : { &left, &right })
    {
        line->prepare (spec);
        line->setGlide (true);
        // 44100 samples exceeds the right channel's largest target of 9900.
        line->setMaximumDelay (44100);
    }

    int sampleCount = 0;
    runStereoBlocks (state, [&] (int channel, double x) {
        // Only channel 0 counts, and only at the first sample of each block. The count is then 1,
        // 513, 1025, so the target alternates 1000, 9000, 1000 from the first block.
        if (channel == 0 && sampleCount++ % blockSize == 0)
        {
            const double target = (sampleCount / blockSize) % 2 == 0 ? 1000.0 : 9000.0;
            left.setTargetDelay (target);
            right.setTargetDelay (target * 1.1);
        }
        return (channel == 0 ? left : right).tick (x);
    });
}
BENCHMARK (BM_DelayLGliding);

static void BM_MSmootherPerSample (benchmark::State& state)
{
    MSmoother left, right;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    for (auto* smoother : { &left, &right })
    {
        smoother->setSpec (spec);
        // A 0.1 ms time at 48 kHz keeps the smoother well behind a noise input.
        smoother->setTime (1.0e-4);
    }

    // The input stands for a target that keeps moving, so the smoother never snaps and rests.
    runStereoBlocks (state, [&] (int channel, double x) { return (channel == 0 ? left : right).getNextValue (x); });
}
BENCHMARK (BM_MSmootherPerSample);

static void BM_OnePoleLP (benchmark::State& state)
{
    StereoContext ctx;
    OnePoleLP left (&ctx.context), right (&ctx.context);
    // exp(−2π·12000/48000) = exp(−π/2) ≈ 0.208.
    const double a = std::exp (-6.283185307179586 * 12000.0 / sampleRate);
    left.setCoefficient (a);
    right.setCoefficient (a);

    runStereoBlocks (state, [&] (int channel, double x) { return (channel == 0 ? left : right).tick (x); });
}
BENCHMARK (BM_OnePoleLP);

static void BM_OnePoleHP (benchmark::State& state)
{
    StereoContext ctx;
    OnePoleHP left (&ctx.context), right (&ctx.context);
    // exp(−2π·50/48000) ≈ 0.9935.
    const double a = std::exp (-6.283185307179586 * 50.0 / sampleRate);
    left.setCoefficient (a);
    right.setCoefficient (a);

    runStereoBlocks (state, [&] (int channel, double x) {
        // This block ticks in float, so the two conversions count toward its time.
        return (double) (channel == 0 ? left : right).tick ((float) x);
    });
}
BENCHMARK (BM_OnePoleHP);

static void BM_SineWave (benchmark::State& state)
{
    StereoContext ctx;
    stk::SineWave left (&ctx.context), right (&ctx.context);
    left.setFrequency (2.1);
    right.setFrequency (1.97);

    // Scaling the input keeps the result tied to the noise, so the tick cannot be optimised away.
    runStereoBlocks (state, [&] (int channel, double x) { return x * (channel == 0 ? left : right).tick(); });
}
BENCHMARK (BM_SineWave);

static void BM_Noise (benchmark::State& state)
{
    StereoContext ctx;
    // A fixed seed makes the noise sequence the same on every run.
    ctx.context.fixRandomSeed (1);
    stk::Noise left (&ctx.context), right (&ctx.context);

    runStereoBlocks (state, [&] (int channel, double x) { return x + (channel == 0 ? left : right).tick(); });
}
BENCHMARK (BM_Noise);
