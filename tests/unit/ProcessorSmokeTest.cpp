#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

TEST (ProcessorSmoke, LongestSettingsBeforeAndAfterPreparePrintNoWarning)
{
    // A state restored before the first prepare (the start preset, a host's project) may ask
    // for the longest delays; every line must already be long enough for them.
    testing::internal::CaptureStderr();
    {
        k746test::ProcessorFixture f;
        EXPECT_EQ (f->getName(), juce::String ("K746 Osmera Vinthal"));
        f.set (ParamIds::clockRate, 20.0f);
        f.set (ParamIds::bbdSubDiv, 0.0f);
        f.set (ParamIds::offsetLeft, 20.0f);
        f.set (ParamIds::offsetRight, 20.0f);
        f.set (ParamIds::pingPongType, 2.0f);
        f.set (ParamIds::preDelay, 1000.0f);
        f.set (ParamIds::revSubDiv, 0.0f);
        f.set (ParamIds::plateSize, 2.0f);
        for (const double rate : { 44100.0, 192000.0, 22050.0 })
        {
            f.prepare (rate, 512);
            auto audio = k746test::impulse (2, 2048);
            f.process (audio, 512);
        }
    }
    EXPECT_EQ (testing::internal::GetCapturedStderr(), std::string());
}
