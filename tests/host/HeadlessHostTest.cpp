#include "HeadlessProbe.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace k746host
{
int runHeadlessEditorProbe()
{
    juce::String error;
    auto host = HostedPlugin::load (error);
    if (host == nullptr)
    {
        std::printf ("the bundle did not load: %s\n", error.toRawUTF8());
        return 2;
    }
    const bool hasEditor = host->instance().hasEditor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (host->instance().createEditorIfNeeded());
    std::printf ("hasEditor %d, editor %s\n", hasEditor ? 1 : 0, editor != nullptr ? "made" : "refused");
    if (editor != nullptr)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        host->instance().editorBeingDeleted (editor.get());
        editor.reset();
    }
    host.reset();
    std::printf ("probe finished\n");
    return 0;
}
} // namespace k746host

// A host without a display (DISPLAY unset, no X server reachable) may query and create the
// editor; the plug-in must neither need a display for it nor crash.
TEST (HeadlessHostTest, AHostWithoutADisplayCanAskForTheEditor)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess probe;
    ASSERT_TRUE (probe.start (juce::StringArray { "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                  self.getFullPathName(), k746host::headlessProbeFlag }));
    const auto output = probe.readAllProcessOutput();
    ASSERT_TRUE (probe.waitForProcessToFinish (60000)) << output;
    EXPECT_EQ (probe.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("probe finished")) << output;
}
