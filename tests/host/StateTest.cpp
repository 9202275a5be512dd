// The plug-in's state as a DAW keeps it: saved with the project, handed to a new instance when
// the project is opened.
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "HostTest.h"

using namespace k746host;

TEST_F (HostTest, NewInstanceTakesOverTheSavedParameterValues)
{
    struct Setting
    {
        const char* id;
        float value;
        const char* text;
    };
    // One of each kind: bool, choice, stepped selector, skewed float and a kHz-text float.
    const Setting settings[] = {
        { "tb_k746_bypass_btn", 1.0f, "On" },
        { "tb_k746_k745timesign_box", 5.0f, "1/32" },
        { "tb_k746_duckingmode_sldr", 2.0f, "KCUD" },
        { "tb_k746_k742clockRate_sldr", 240.5f, "240.5 bpm" },
        { "tb_k746_k745damping_sldr", 12345.0f, "12.35 kHz" },
        { "tb_k746_mainout_sldr", -4.5f, "-4.5 dB" },
    };

    ASSERT_TRUE (host->prepare ({}));
    for (const auto& s : settings)
        host->setValue (s.id, s.value);
    // The host delivers parameter changes with the next block, as in playback.
    host->process (testSignal (2, 256, 48000.0), 256);
    const auto saved = host->saveState();
    host.reset();

    juce::String error;
    auto reopened = HostedPlugin::load (error);
    ASSERT_NE (reopened, nullptr) << error;
    reopened->restoreState (saved);

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.id);
        EXPECT_NEAR (reopened->value (s.id), s.value, 1.0e-4f * juce::jmax (1.0f, std::abs (s.value)));
        EXPECT_EQ (reopened->parameter (s.id).getCurrentValueAsText(), juce::String (s.text));
    }
    // A parameter that was not touched keeps its default.
    const auto& untouched = expectedParameter ("tb_k746_k742regen_sldr");
    EXPECT_NEAR (reopened->value (untouched.id), untouched.hostDefault, 1.0e-5f);
}
