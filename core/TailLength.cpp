#include "TailLength.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace TailLength
{
namespace
{
constexpr double infinite = std::numeric_limits<double>::infinity();

// The bucket-brigade loop compresses what enters it and expands what leaves it, so its decay per
// repeat depends on the level as much as on "Regen": no formula gives it. These are the repeats
// until -90 dBFS, measured after loud bursts (noise, sines from 150 Hz to 2.5 kHz and an impulse)
// with every trim and output at its highest and with saturation, texture and bandwidth at both
// ends, at 48 and 192 kHz, taking the worst, then given half as much again. Between the measured
// values the count is interpolated; at 7 the loop sustains at high sample rates.
constexpr std::array<double, 15> repeatsByHalfRegen { 0, 6, 11, 15, 18, 23, 27, 33, 39, 48, 60, 75, 117, 158, 240 };

// What the module's filters, compander and output stages ring on for whatever the loop does.
constexpr double delayStagesSeconds = 3.0;

// The plate's tank: each half of the figure of eight is 10645 samples of the design rate long at
// scale 1 and multiplies by the decay gain twice per pass; every other element of the loop passes
// at most unity. The modulated allpasses shorten a pass by a little.
constexpr double tankHalfSamples = 10645.0, designRate = 29761.0, modulationShortening = 0.99;
// The input diffusers and the output taps add a little before and after the tank.
constexpr double reverbStagesSeconds = 0.25;
// Headroom over the -90 dBFS floor for gains no setting shows (saturation, resonances, mixing law).
constexpr double marginDb = 12.0;

double repeatsFor (double regen)
{
    const double x = std::clamp (regen, 0.0, sustainingRegen) * 2.0;
    const auto below = (size_t) std::floor (x);
    if (below + 1 >= repeatsByHalfRegen.size())
        return repeatsByHalfRegen.back();
    const double t = x - (double) below;
    return repeatsByHalfRegen[below] + t * (repeatsByHalfRegen[below + 1] - repeatsByHalfRegen[below]);
}
} // namespace

double delaySeconds (const Settings& s)
{
    if (! s.delayOn)
        return 0.0;
    if (s.regen >= sustainingRegen)
        return infinite;
    const double longestDelay = s.beatSeconds * (1.0 + 0.7 * std::clamp (s.modulationDepth, 0.0, 1.0));
    const double loop = longestDelay * (s.pingPong ? 2.0 : 1.0);
    return delayStagesSeconds + s.offsetFraction * s.beatSeconds + longestDelay + loop * repeatsFor (s.regen);
}

double reverbSeconds (const Settings& s)
{
    if (! s.reverbOn)
        return 0.0;
    const double v = std::clamp (s.decay / 10.0, 0.0, 1.0);
    const double gain = 0.95 * (0.995 * v + 0.05); // the tank's decay gain for this setting
    const double halfPass = tankHalfSamples * s.plateScale / designRate * modulationShortening;
    const double dbPerSecond = -40.0 * std::log10 (gain) / halfPass;
    return s.preDelaySeconds + reverbStagesSeconds + (90.0 + s.boostDb + marginDb) / dbPerSecond;
}

double seconds (const Settings& s)
{
    if (! s.delayOn && ! s.reverbOn)
        return s.latencySeconds; // the wet path without modules holds only its latency
    const double delay = delaySeconds (s), reverb = reverbSeconds (s);
    const double total = (s.parallel ? std::max (delay, reverb) : delay + reverb) + s.latencySeconds;
    return total > longestFiniteSeconds ? infinite : total;
}
} // namespace TailLength
