#include <gtest/gtest.h>

#include "platform/DetachedProcess.h"

#include <sys/types.h>
#include <unistd.h>

namespace
{
// The processes whose parent is this one, by the kernel's account: children still running and
// zombies that nobody reaped.
juce::StringArray childrenOfThisProcess()
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // pid (comm) state ppid ...: the command may hold spaces, so read after its last ')'.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 2 && fields[1].getIntValue() == (int) ::getpid())
            found.add (entry.getFile().getFileName() + " " + fields[0]);
    }
    return found;
}
} // namespace

TEST (DetachedProcess, StartsProgramsThatNeverBecomeZombiesOfTheHost)
{
    ASSERT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (launchDetached ({ "sleep", "0.2" }));
    EXPECT_TRUE (launchDetached ({ "true" }));
    // Neither the programs (still running or already ended) nor anything that started them is a
    // child of this process.
    EXPECT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");
    juce::Thread::sleep (400);
    EXPECT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");

    // A program that does not exist is reported; an argument is never read by a shell.
    EXPECT_FALSE (launchDetached ({ "k746-no-such-program" }));
    EXPECT_FALSE (launchDetached ({}));
    const auto marker = juce::File::createTempFile ("k746-shell");
    EXPECT_TRUE (launchDetached ({ "true", "; touch " + marker.getFullPathName() }));
    juce::Thread::sleep (200);
    EXPECT_FALSE (marker.exists());
}
