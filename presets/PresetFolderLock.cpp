#include "presets/PresetFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
std::mutex& processWideMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The lock of the outermost step on this thread while it holds the process-wide mutex: a nested
// step must not try a mutex its own thread holds.
thread_local const PresetFolderLock* outermostOnThisThread = nullptr;

// Errors of creating the lock file that mean the folder cannot take a new file at all: a
// read-only file system, no right to create a file in it, no space. Every write of the step
// fails whole there.
bool folderCannotBeWritten (int error)
{
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT || error == ENOENT;
}

struct OpenedLockFile
{
    int fd = -1;
    int error = 0;
    bool folderUnwritable = false;
    bool readOnly = false;
};

OpenedLockFile openLockFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toRawUTF8();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (const int fd = ::open (path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666); fd >= 0)
        {
            // The umask took bits off. A file system without modes keeps its own, which is fine.
            (void) ::fchmod (fd, 0666);
            return { fd };
        }
        if (const int error = errno; error != EEXIST)
            return { -1, error, folderCannotBeWritten (error) };

        // Never through a link: O_NOFOLLOW refuses one, as open refuses a folder.
        int fd = ::open (path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        // Another user's lock file in a shared folder: a local flock needs no write access.
        bool readOnly = false;
        if (fd < 0 && (errno == EACCES || errno == EROFS))
        {
            fd = ::open (path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            readOnly = true;
        }
        if (fd >= 0)
            return { fd, 0, false, readOnly };
        if (errno != ENOENT) // gone since it was found: create it again
            return { -1, errno };
    }
    return { -1, ENOENT, true };
}

juce::String describeProblem (const juce::File& lockFile, int error, bool openedReadOnly)
{
    if (openedReadOnly && error == EBADF)
        return "this user may only read it, and its file system locks only files opened for writing";
    struct stat info {};
    if (::lstat (lockFile.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return "a folder stands in its place";
        if (S_ISLNK (info.st_mode))
            return "a link stands in its place";
    }
    return std::strerror (error);
}
} // namespace

const juce::String PresetFolderLock::lockFileName { ".K746Presets.lock" };

PresetFolderLock::PresetFolderLock (const juce::File& presetFolder, int waitMs)
    : lockFile (presetFolder == juce::File() ? juce::File() : presetFolder.getChildFile (lockFileName))
{
    if (const auto* outer = outermostOnThisThread)
    {
        outcome = outer->outcome;
        problem = outer->problem;
        nested = true;
        return;
    }
    if (presetFolder == juce::File() || ! presetFolder.isDirectory())
        return;

    bool openedReadOnly = false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));

    // Both locks are tried without blocking and the attempt repeated until the deadline: a
    // timed wait on the mutex is not seen by every thread checker, and flock has none at all.
    for (;;)
    {
        if (! holdsProcessMutex && processWideMutex().try_lock())
        {
            holdsProcessMutex = true;
            outermostOnThisThread = this;
        }

        if (holdsProcessMutex)
        {
            if (fd < 0)
            {
                const auto opened = openLockFile (lockFile);
                if (opened.fd < 0)
                {
                    outcome = opened.folderUnwritable ? Outcome::unlocked : Outcome::unusable;
                    if (! opened.folderUnwritable)
                        problem = describeProblem (lockFile, opened.error, false);
                    return;
                }
                fd = opened.fd;
                openedReadOnly = opened.readOnly;
            }

            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                outcome = Outcome::held;
                return;
            }
            const int error = errno;
            // A file system without file locks: this process's instances still exclude each
            // other, which is all that can be had there.
            if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS)
            {
                outcome = Outcome::held;
                return;
            }
            // Anything but another holder: this lock file cannot keep anyone out.
            if (error != EWOULDBLOCK && error != EINTR)
            {
                outcome = Outcome::unusable;
                problem = describeProblem (lockFile, error, openedReadOnly);
                return;
            }
        }

        if (Clock::now() >= deadline)
        {
            outcome = Outcome::busy;
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

PresetFolderLock::~PresetFolderLock()
{
    if (nested)
        return;
    if (fd >= 0)
        ::close (fd); // releases the flock
    if (holdsProcessMutex)
    {
        outermostOnThisThread = nullptr;
        processWideMutex().unlock();
    }
}
