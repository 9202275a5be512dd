#include "DetachedProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

    // A pipe closed on exec tells whether the program started: the grandchild writes its errno
    // into it only when exec fails.
    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }
    if (child == 0)
    {
        // The child starts the program in a grandchild and ends at once; the grandchild then
        // belongs to init (or the session's subreaper), which reaps it.
        ::close (report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::execvp (argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (report[1], &error, sizeof (error));
            ::_exit (127);
        }
        ::_exit (grandchild < 0 ? 1 : 0);
    }

    ::close (report[1]);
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
