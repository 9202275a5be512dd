#pragma once

#include <gtest/gtest.h>

#include "HostedPlugin.h"

namespace k746host
{
// Base of the host tests: every test gets a freshly loaded instance.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        host = HostedPlugin::load (error);
        ASSERT_NE (host, nullptr) << "the bundle did not load: " << error;
    }

    void TearDown() override { host.reset(); }

    std::unique_ptr<HostedPlugin> host;
};
} // namespace k746host
