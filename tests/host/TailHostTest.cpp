// The tail the plug-in reports, as a host that honours it uses it: nothing audible may follow it.
#include <gtest/gtest.h>

#include "HostAudio.h"
#include "HostTest.h"

using namespace k746host;

namespace
{
constexpr double rate = 48000.0;
const float floorLevel = juce::Decibels::decibelsToGain (-90.0f);

struct TailCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    double burstSeconds; // 0: a full-scale impulse; otherwise full-scale noise this long
};
} // namespace

// At the defaults and at two long settings (one with loud noise, which the delay's compander
// lets regenerate longer than an impulse), the output after the reported tail, counted from the
// end of the input, stays below -90 dBFS.
TEST_F (HostTest, NothingAudibleFollowsTheReportedTail)
{
    const TailCase cases[] {
        { "defaults", {}, 0.0 },
        { "regeneration and decay high, series, large plate",
          { { ids::regen, 6.0f }, { ids::decay, 8.0f }, { ids::delayMix, 100.0f }, { ids::reverbMix, 100.0f },
            { "tb_k746_k745platesize_sldr", 2.0f } },
          0.0 },
        { "noise into ping-pong at one second, long decay and pre-delay, parallel, wet boosted",
          { { ids::regen, 3.0f }, { ids::decay, 9.5f }, { "tb_k746_k742pptype_sldr", 2.0f }, { ids::clockRate, 60.0f },
            { ids::parallel, 1.0f }, { ids::preDelay, 500.0f }, { "tb_k746_k741output_sldr", 6.0f },
            { ids::delayMix, 100.0f }, { ids::reverbMix, 100.0f } },
          0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        auto fresh = HostedPlugin::load (error);
        ASSERT_NE (fresh, nullptr) << error;
        ASSERT_TRUE (fresh->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
        for (const auto& [id, value] : c.settings)
            fresh->setValue (id, value);
        runSilence (*fresh, 1.0);
        waitForStartupFlush (*fresh);

        const auto tail = fresh->tailSamples();
        ASSERT_NE (tail, (juce::uint32) Steinberg::Vst::kNoTail);
        ASSERT_NE (tail, (juce::uint32) Steinberg::Vst::kInfiniteTail);
        const int burst = c.burstSeconds > 0.0 ? (int) (c.burstSeconds * rate) : 1;
        const int length = burst + (int) tail + (int) rate;
        auto input = impulse (2, length, 0, 1.0f);
        juce::Random random (17);
        for (int i = 0; i < burst && c.burstSeconds > 0.0; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        const auto output = fresh->process (input, 512);
        ASSERT_TRUE (allFinite (output));
        const int after = burst + (int) tail;
        EXPECT_GT (output.getMagnitude (0, juce::jmin (after, (int) rate)), floorLevel) << "nothing to ring out";
        EXPECT_LT (output.getMagnitude (after, length - after), floorLevel)
            << "tail " << tail / rate << " s: output above -90 dBFS after it";
    }
}

// Settings that can sustain a signal on their own report an infinite tail; with both modules
// off nothing rings on, and no tail is reported.
TEST_F (HostTest, ReportsAnInfiniteTailOrNoneWhereTheSettingsSayIt)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
    apply (*host, { { ids::regen, 8.0f } });
    runSilence (*host, 0.1);
    EXPECT_EQ (host->tailSamples(), (juce::uint32) Steinberg::Vst::kInfiniteTail);

    apply (*host, { { ids::regen, 2.0f } });
    runSilence (*host, 0.1);
    const auto finite = host->tailSamples();
    EXPECT_GT (finite, 0u);
    EXPECT_NE (finite, (juce::uint32) Steinberg::Vst::kInfiniteTail);
    apply (*host, { { ids::regen, 4.0f } });
    runSilence (*host, 0.1);
    EXPECT_GT (host->tailSamples(), finite); // more regeneration, more repeats

    apply (*host, { { ids::delayPower, 0.0f }, { ids::reverbPower, 0.0f } });
    runSilence (*host, 0.1);
    EXPECT_EQ (host->tailSamples(), (juce::uint32) Steinberg::Vst::kNoTail);
}
