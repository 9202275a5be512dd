#include <gtest/gtest.h>

#include "core/TailLength.h"
#include "ProcessorTestSupport.h"

#include <cmath>

using namespace k746test;

namespace
{
TailLength::Settings delayOnly (double regen, double beat = 0.5)
{
    TailLength::Settings s;
    s.reverbOn = false;
    s.regen = regen;
    s.beatSeconds = beat;
    return s;
}

TailLength::Settings reverbOnly (double decay, double scale = 1.0)
{
    TailLength::Settings s;
    s.delayOn = false;
    s.decay = decay;
    s.plateScale = scale;
    return s;
}
} // namespace

TEST (TailLength, GrowsWithWhatMakesTheModulesRingLonger)
{
    using TailLength::seconds;
    // More regeneration, a longer beat, ping-pong, offsets and modulation all lengthen the delay's tail.
    EXPECT_LT (seconds (delayOnly (1.0)), seconds (delayOnly (3.0)));
    EXPECT_LT (seconds (delayOnly (3.0)), seconds (delayOnly (6.9)));
    EXPECT_LT (seconds (delayOnly (3.0, 0.5)), seconds (delayOnly (3.0, 2.0)));
    auto pingPong = delayOnly (3.0);
    pingPong.pingPong = true;
    auto modulated = delayOnly (3.0);
    modulated.modulationDepth = 1.0;
    EXPECT_LT (seconds (delayOnly (3.0)), seconds (pingPong));
    EXPECT_LT (seconds (delayOnly (3.0)), seconds (modulated));

    // More decay, a larger plate, pre-delay and boosts after the modules lengthen the reverb's.
    EXPECT_LT (seconds (reverbOnly (5.0)), seconds (reverbOnly (9.0)));
    EXPECT_LT (seconds (reverbOnly (9.0, 0.3)), seconds (reverbOnly (9.0, 1.3)));
    auto boosted = reverbOnly (9.0);
    boosted.boostDb = 20.0;
    boosted.preDelaySeconds = 1.0;
    EXPECT_GT (seconds (boosted), seconds (reverbOnly (9.0)) + 1.0);
    // Even at its longest the tank decays: a long but finite tail.
    EXPECT_TRUE (std::isfinite (seconds (reverbOnly (10.0, 1.3))));
    EXPECT_GT (seconds (reverbOnly (10.0, 1.3)), 150.0); // measured: 156 s above -90 dBFS after an impulse
}

TEST (TailLength, RoutingLatencyAndTheLimits)
{
    using TailLength::seconds;
    TailLength::Settings both;
    both.regen = 4.0;
    both.decay = 8.0;
    const double delay = TailLength::delaySeconds (both), reverb = TailLength::reverbSeconds (both);
    EXPECT_DOUBLE_EQ (seconds (both), delay + reverb); // in series the second module rings on the first's tail
    both.parallel = true;
    EXPECT_DOUBLE_EQ (seconds (both), std::max (delay, reverb));
    both.latencySeconds = 0.01;
    EXPECT_DOUBLE_EQ (seconds (both), std::max (delay, reverb) + 0.01);

    TailLength::Settings off;
    off.delayOn = off.reverbOn = false;
    EXPECT_EQ (seconds (off), 0.0);
    off.latencySeconds = 0.002;
    EXPECT_EQ (seconds (off), 0.002);

    // A loop that can hold a signal on its own, and estimates beyond an hour, are infinite.
    EXPECT_EQ (seconds (delayOnly (TailLength::sustainingRegen)), std::numeric_limits<double>::infinity());
    EXPECT_EQ (seconds (delayOnly (10.0)), std::numeric_limits<double>::infinity());
    EXPECT_EQ (seconds (delayOnly (6.9, 18.0)), std::numeric_limits<double>::infinity());
}

TEST (TailLength, TheProcessorReportsItsCurrentSettings)
{
    ProcessorFixture f;
    f.prepare();
    const double atDefaults = f->getTailLengthSeconds();
    EXPECT_GT (atDefaults, 1.2); // an impulse at the defaults rings above -90 dBFS for 1.15 s
    EXPECT_LT (atDefaults, 20.0);

    f.set (ParamIds::clockRate, 30.0f); // a beat of two seconds
    EXPECT_GT (f->getTailLengthSeconds(), atDefaults);
    f.set (ParamIds::regen, 9.0f);
    EXPECT_EQ (f->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    f.set (ParamIds::bbdPower, 0.0f);
    f.set (ParamIds::revPower, 0.0f);
    EXPECT_EQ (f->getTailLengthSeconds(), 0.0);
}
