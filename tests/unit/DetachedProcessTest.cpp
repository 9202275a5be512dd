#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "platform/DetachedProcess.h"

#include <fcntl.h>
#include <poll.h>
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

// A host whose output is read through a pipe: the reader sees the pipe's end as soon as the
// host closes its end, while the launched program still runs. The program has /dev/null in
// place of the host's standard descriptors, so it keeps no copy of the pipe open.
TEST (DetachedProcess, ACallersOutputPipeEndsWhenTheCallerClosesIt)
{
    const k746test::ScopedTempFolder temp;
    const auto pidFile = temp.getFolder().getChildFile ("pid");

    int pipeEnds[2];
    ASSERT_EQ (::pipe2 (pipeEnds, O_CLOEXEC), 0);
    const int savedOutput = ::dup (1), savedError = ::dup (2);
    ASSERT_GE (savedOutput, 0);
    ASSERT_GE (savedError, 0);
    ::dup2 (pipeEnds[1], 1);
    ::dup2 (pipeEnds[1], 2);
    const bool launched = launchDetached ({ "/bin/sh", "-c", "echo $$ > \"$1.part\" && mv \"$1.part\" \"$1\" && exec sleep 5",
                                            "sh", pidFile.getFullPathName() });
    ::dup2 (savedOutput, 1);
    ::dup2 (savedError, 2);
    ::close (savedOutput);
    ::close (savedError);
    ::close (pipeEnds[1]);
    ASSERT_TRUE (launched);

    // The end of the pipe: read gives 0 once no process holds its write end.
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    pollfd reader { pipeEnds[0], POLLIN, 0 };
    char byte = 0;
    const bool ended = ::poll (&reader, 1, 3000) == 1 && ::read (pipeEnds[0], &byte, 1) == 0;
    const auto waited = juce::Time::getMillisecondCounterHiRes() - startedAt;
    ::close (pipeEnds[0]);
    EXPECT_TRUE (ended);
    EXPECT_LT (waited, 1000.0);

    for (int i = 0; i < 300 && ! pidFile.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    const int programId = pidFile.loadFileAsString().getIntValue();
    ASSERT_GT (programId, 0);
    EXPECT_EQ (::kill (programId, 0), 0); // still running
    ::kill (programId, SIGTERM);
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

    // The program has 0-2 whatever this process has (a test runner may close one): /dev/null,
    // which the shell replaces with the report on its output.
    const juce::StringArray expectedDescriptors { "0", "1", "2" };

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
