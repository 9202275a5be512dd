// The two modules in every routing, heard through the host: an impulse leaves a finite tail that
// dies away, and with both modules off every routing is transparent.
#include <gtest/gtest.h>

#include "HostAudio.h"
#include "HostTest.h"

#include <array>

using namespace k746host;

namespace
{
constexpr double rate = 48000.0;

struct ModuleSetup
{
    const char* name;
    float delayPower;
    float reverbPower;
    float parallel;
    float moduleOrder;
};

constexpr ModuleSetup moduleSetups[] {
    { "DelayAlone", 1.0f, 0.0f, 0.0f, 0.0f },
    { "ReverbAlone", 0.0f, 1.0f, 0.0f, 0.0f },
    { "DelayThenReverb", 1.0f, 1.0f, 0.0f, 0.0f },
    { "ReverbThenDelay", 1.0f, 1.0f, 0.0f, 1.0f },
    { "Parallel", 1.0f, 1.0f, 1.0f, 0.0f },
};

class ModulesHostTest : public HostTest, public ::testing::WithParamInterface<ModuleSetup>
{
};

void PrintTo (const ModuleSetup& setup, std::ostream* os)
{
    *os << setup.name;
}

std::string setupName (const ::testing::TestParamInfo<ModuleSetup>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (ModulesHostTest, ImpulseLeavesAFiniteTailThatDiesAway)
{
    const auto& setup = GetParam();
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));

    // Only the modules' own output reaches the host. Strong regeneration and a long decay give
    // tails that last several seconds; noise, modulation and diffusion stay at their defaults.
    apply (*host, { { ids::delayPower, setup.delayPower }, { ids::reverbPower, setup.reverbPower },
                    { ids::parallel, setup.parallel }, { ids::moduleOrder, setup.moduleOrder },
                    { ids::delayMix, 100.0f }, { ids::reverbMix, 100.0f }, { ids::mix, 100.0f },
                    { ids::regen, 7.0f }, { ids::decay, 9.0f } });
    runSilence (*host, 3.0);
    // The flush that started with the instance would mute the feedback and the tank mid-run.
    waitForStartupFlush (*host);

    const int second = (int) rate;
    constexpr int seconds = 5;
    const auto output = host->process (impulse (2, seconds * second, 0, 0.5f), 512);

    ASSERT_TRUE (allFinite (output));
    EXPECT_LE (output.getMagnitude (0, output.getNumSamples()), 1.0f);

    std::array<double, seconds> energyPerSecond {};
    for (int k = 0; k < seconds; ++k)
        energyPerSecond[(size_t) k] = energy (output, k * second, (k + 1) * second);

    EXPECT_GT (energyPerSecond.front(), 1.0e-3) << "the modules produced nothing";
    for (size_t k = 1; k < energyPerSecond.size(); ++k)
        EXPECT_LT (energyPerSecond[k], energyPerSecond[k - 1]) << "second " << k << " holds more than the one before";
    EXPECT_LT (energyPerSecond.back(), 1.0e-3 * energyPerSecond.front())
        << "first second " << energyPerSecond.front() << ", last " << energyPerSecond.back();
}

INSTANTIATE_TEST_SUITE_P (Routings, ModulesHostTest, ::testing::ValuesIn (moduleSetups), setupName);

TEST_F (HostTest, EveryRoutingWithBothModulesOffIsTransparent)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
    applyTransparentSettings (*host);
    const auto input = testSignal (2, 9600, rate);

    struct Routing
    {
        const char* name;
        float parallel;
        float moduleOrder;
    };
    const Routing routings[] { { "BBD>REV", 0.0f, 0.0f }, { "REV>BBD", 0.0f, 1.0f }, { "parallel", 1.0f, 0.0f } };

    for (const auto& routing : routings)
    {
        SCOPED_TRACE (routing.name);
        apply (*host, { { ids::parallel, routing.parallel }, { ids::moduleOrder, routing.moduleOrder } });
        EXPECT_LE (largestDifference (host->process (input, 512), input), 1.0e-6f);
    }
}
