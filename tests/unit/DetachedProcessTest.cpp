#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "platform/DetachedProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using k746test::childrenOfThisProcess;

TEST (DetachedProcess, StartsProgramsThatNeverBecomeZombiesOfTheHost)
{
    ASSERT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");
    // The probe itself sees a zombie child, and no longer once it is reaped.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit (0);
    ASSERT_GT (zombie, 0);
    juce::Thread::sleep (50);
    EXPECT_EQ (childrenOfThisProcess(), juce::StringArray (juce::String (zombie) + " Z"));
    ::waitpid (zombie, nullptr, 0);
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

// The host has a descriptor open without close-on-exec, blocks SIGINT and SIGTERM in the launching
// thread and ignores SIGUSR1 and SIGPIPE. Two launched programs report what they got: the shell
// its descriptors (it opens none of its own to run a command string, but it clears its signal
// mask at start), and cp, which changes no signal's state, its signal mask and ignored signals.
TEST (DetachedProcess, LaunchedProgramsInheritOnlyTheStandardDescriptorsAndDefaultSignals)
{
    const k746test::ScopedTempFolder temp;
    const auto& folder = temp.getFolder();
    const auto descriptors = folder.getChildFile ("descriptors"), status = folder.getChildFile ("status");

    // The standard descriptors this process has (a test runner may close one) go to the program;
    // the shell's output, the report, is open in any case.
    juce::StringArray expectedDescriptors;
    for (int fd = 0; fd <= 2; ++fd)
        if (const int flags = ::fcntl (fd, F_GETFD); fd == 1 || (flags >= 0 && (flags & FD_CLOEXEC) == 0))
            expectedDescriptors.add (juce::String (fd));

    const int stray = ::open ("/dev/null", O_RDONLY);
    ASSERT_GT (stray, 2);
    sigset_t blocked, callerMask;
    ::sigemptyset (&blocked);
    ::sigaddset (&blocked, SIGINT);
    ::sigaddset (&blocked, SIGTERM);
    ASSERT_EQ (::pthread_sigmask (SIG_BLOCK, &blocked, &callerMask), 0);
    struct sigaction ignore {}, previousUsr1 {}, previousPipe {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction (SIGUSR1, &ignore, &previousUsr1);
    ::sigaction (SIGPIPE, &ignore, &previousPipe);

    // The shell puts the report file in place of its standard output for good: a redirection of a
    // single command would keep a copy of the old output open in the shell (as descriptor 10)
    // while the command runs. The finished report appears at once.
    const bool shellLaunched = launchDetached ({ "/bin/sh", "-c", "exec > \"$1.part\"; ls /proc/$$/fd; mv \"$1.part\" \"$1\"",
                                                 "sh", descriptors.getFullPathName() });
    const bool copyLaunched = launchDetached ({ "cp", "/proc/self/status", status.getFullPathName() });

    // The launcher leaves this process's mask as the test set it.
    sigset_t maskAfter;
    ::pthread_sigmask (SIG_SETMASK, &callerMask, &maskAfter);
    EXPECT_EQ (::sigismember (&maskAfter, SIGINT), 1);
    EXPECT_EQ (::sigismember (&maskAfter, SIGTERM), 1);
    EXPECT_EQ (::sigismember (&maskAfter, SIGHUP), ::sigismember (&callerMask, SIGHUP));
    ::sigaction (SIGUSR1, &previousUsr1, nullptr);
    ::sigaction (SIGPIPE, &previousPipe, nullptr);
    ::close (stray);

    ASSERT_TRUE (shellLaunched);
    ASSERT_TRUE (copyLaunched);
    // The status file ends with this line; cp writes it in one piece.
    for (int i = 0; i < 1000 && ! (descriptors.existsAsFile() && status.loadFileAsString().contains ("nonvoluntary_ctxt_switches")); ++i)
        juce::Thread::sleep (10);
    juce::StringArray seenDescriptors, statusLines, masks;
    seenDescriptors.addLines (descriptors.loadFileAsString().trimEnd());
    EXPECT_EQ (seenDescriptors, expectedDescriptors) << seenDescriptors.joinIntoString (" ");
    statusLines.addLines (status.loadFileAsString());
    for (const auto& line : statusLines)
        if (line.startsWith ("SigBlk:") || line.startsWith ("SigIgn:"))
            masks.add (line);
    EXPECT_EQ (masks, juce::StringArray ("SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000")) << masks.joinIntoString (" | ");
}
