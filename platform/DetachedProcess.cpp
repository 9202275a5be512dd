#include "DetachedProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace
{
// Closes the descriptors `first` to `last` (both included) but `keep`. Async-signal-safe.
void closeDescriptors (unsigned int first, unsigned int last, int keep, int fallbackEnd)
{
    if (first > last || ::close_range (first, last, 0) == 0)
        return;
    // A kernel without close_range: one close per descriptor the host can have open.
    for (unsigned int fd = first; fd <= last && fd < (unsigned int) fallbackEnd; ++fd)
        if ((int) fd != keep)
            ::close ((int) fd);
}

// Leaves the calling process with descriptors 0-2 and `keep` only. Async-signal-safe.
void closeInheritedDescriptors (int keep, int fallbackEnd)
{
    if (keep > 2)
    {
        closeDescriptors (3, (unsigned int) keep - 1, keep, fallbackEnd);
        closeDescriptors ((unsigned int) keep + 1, ~0u, keep, fallbackEnd);
    }
    else
    {
        closeDescriptors (3, ~0u, keep, fallbackEnd);
    }
}

// The same open file under a descriptor above 2, closed on exec, so that the child's dup2 onto
// 0-2 always makes a new descriptor (dup2 onto itself would keep close-on-exec) and never
// replaces one of these. The given descriptor is closed; -1 stays -1.
int aboveStandardDescriptors (int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int moved = ::fcntl (fd, F_DUPFD_CLOEXEC, 3);
    ::close (fd);
    return moved;
}

// Gives every signal its default action. The host's handlers are code of the host, which must not
// run in the children, and an ignored signal would stay ignored across exec. Async-signal-safe.
void resetSignalDispositions()
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset (&defaultAction.sa_mask);
    // SIGKILL and SIGSTOP, and the C library's own signals, refuse; their actions need no reset.
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction (signal, &defaultAction, nullptr);
}

// One past the highest descriptor the host may have open, for closing them one by one where the
// kernel cannot close a range.
int descriptorLimit()
{
    struct rlimit limit {};
    if (::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return (int) juce::jmin (limit.rlim_cur, (rlim_t) INT_MAX);
    const long openMax = ::sysconf (_SC_OPEN_MAX);
    return openMax > 0 ? (int) juce::jmin (openMax, (long) INT_MAX) : 65536;
}
} // namespace

bool launchDetached (const juce::StringArray& command)
{
    if (command.isEmpty())
        return false;

    // Everything the children need is prepared before forking: between fork and exec only
    // async-signal-safe calls are allowed in a process with other threads.
    std::vector<std::string> strings;
    for (const auto& argument : command)
        strings.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    const int fallbackEnd = descriptorLimit();
    sigset_t allSignals, noSignals, callerSignals;
    ::sigfillset (&allSignals);
    ::sigemptyset (&noSignals);

    // The program gets /dev/null as its standard input and outputs: the host's own may be a pipe
    // whose reader waits for its end, which must come when the host closes it, not when a
    // browser started from the host quits.
    const int nullDevice = aboveStandardDescriptors (::open ("/dev/null", O_RDWR | O_CLOEXEC));
    if (nullDevice < 0)
        return false;

    // A pipe closed on exec tells whether the program started: the grandchild writes its errno
    // into it only when exec fails.
    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
    {
        ::close (nullDevice);
        return false;
    }
    report[0] = aboveStandardDescriptors (report[0]);
    report[1] = aboveStandardDescriptors (report[1]);
    if (report[0] < 0 || report[1] < 0)
    {
        for (const int fd : { nullDevice, report[0], report[1] })
            if (fd >= 0)
                ::close (fd);
        return false;
    }

    // Every signal stays blocked from before the fork until the child has given each its default
    // action, so no handler of the host ever runs in the child.
    if (::pthread_sigmask (SIG_SETMASK, &allSignals, &callerSignals) != 0)
    {
        for (const int fd : { nullDevice, report[0], report[1] })
            ::close (fd);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The child starts the program in a grandchild and ends at once; the grandchild then
        // belongs to init (or the session's subreaper), which reaps it. The report pipe's write
        // end stays open until exec closes it.
        for (int standard = 0; standard <= 2; ++standard)
            ::dup2 (nullDevice, standard);
        closeInheritedDescriptors (report[1], fallbackEnd);
        resetSignalDispositions();
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::sigprocmask (SIG_SETMASK, &noSignals, nullptr);
            ::execvp (argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (report[1], &error, sizeof (error));
            ::_exit (127);
        }
        ::_exit (grandchild < 0 ? 1 : 0);
    }
    ::pthread_sigmask (SIG_SETMASK, &callerSignals, nullptr);

    ::close (nullDevice);
    ::close (report[1]);
    if (child < 0)
    {
        ::close (report[0]);
        return false;
    }
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    int execError = 0;
    ssize_t got = 0;
    while ((got = ::read (report[0], &execError, sizeof (execError))) < 0 && errno == EINTR) {}
    ::close (report[0]);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}

bool openWithDesktop (const juce::File& document)
{
    return launchDetached ({ "xdg-open", document.getFullPathName() });
}

bool openAddressWithDesktop (const juce::URL& address)
{
    return launchDetached ({ "xdg-open", address.toString (true) });
}
