#include <gtest/gtest.h>
#include "core/PluginProcessor.h"

TEST (ProcessorSmoke, Constructs)
{
    PluginProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("K746 Osmera Vinthal"));
    EXPECT_EQ (p.getParameters().size(), 58);
}
