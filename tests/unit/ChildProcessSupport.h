#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace k746test
{
// Runs the current test again in a child process of its own: this test binary, filtered to this
// one test, with the given variables in its environment and, optionally, a wrapper command in
// front of it (unshare, say). The test's body tells the two apart with childRole(). Used where
// a test needs what only another process gives: a file size limit, a mount of its own, a second
// process on the same preset folder.
class ChildTestRun
{
public:
    static constexpr const char* roleVariable = "K746_CHILD_ROLE";

    ChildTestRun (const juce::String& role, std::vector<std::pair<juce::String, juce::String>> variables = {},
                  const juce::StringArray& wrapper = {})
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        juce::StringArray command (wrapper);
        command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
        command.add (juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name());

        variables.emplace_back (roleVariable, role);
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        for (const auto& [name, value] : variables)
        {
            const char* old = std::getenv (name.toRawUTF8());
            saved.emplace_back (name.toStdString(), old != nullptr ? std::optional<std::string> (old) : std::nullopt);
            ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        }
        started = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        for (const auto& [name, old] : saved)
        {
            if (old.has_value())
                ::setenv (name.c_str(), old->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
    }

    bool wasStarted() const noexcept { return started; }

    // Waits for the child and gives everything it printed.
    juce::String finish()
    {
        if (! started)
            return "the child process could not be started";
        output = process.readAllProcessOutput();
        exitCode = (int) process.getExitCode();
        return output;
    }

    int getExitCode() const noexcept { return exitCode; }

    // The role this process was started in, or the empty text in the test's own process.
    static juce::String childRole()
    {
        const char* role = std::getenv (roleVariable);
        return role != nullptr ? juce::String (role) : juce::String();
    }

private:
    juce::ChildProcess process;
    bool started = false;
    juce::String output;
    int exitCode = -1;
};

// Whether this machine lets a process make a user and mount namespace of its own, in which a
// test's child can mount a file system of its own (unshare --user --map-root-user --mount).
inline bool userNamespacesWork()
{
    juce::ChildProcess probe;
    return probe.start ("unshare --user --map-root-user --mount true") && probe.readAllProcessOutput().isEmpty()
        && probe.getExitCode() == 0;
}

// The wrapper that runs a child as another user: the given user and group id (no entry in the
// user database needed), none of the caller's supplementary groups and, away from root, none of
// its capabilities.
inline juce::StringArray asUser (int userAndGroupId)
{
    const juce::String id (userAndGroupId);
    return { "setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--" };
}

// Whether this process can start this test binary as that user: only root may switch users, and
// the binary must lie where that user can reach and run it. Tests that need two real users skip
// with a message where it cannot.
inline bool canRunThisBinaryAs (int userAndGroupId)
{
    if (::geteuid() != 0)
        return false;
    auto command = asUser (userAndGroupId);
    command.addArray ({ "test", "-x", juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() });
    juce::ChildProcess probe;
    return probe.start (command) && probe.readAllProcessOutput().isEmpty() && probe.getExitCode() == 0;
}

// Runs the test's child to the end and fails the test (with everything the child printed) unless
// the child's own checks all passed. Gives what the child printed.
inline juce::String expectChildPasses (ChildTestRun& child)
{
    const auto output = child.finish();
    EXPECT_EQ (child.getExitCode(), 0) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    return output;
}
} // namespace k746test
