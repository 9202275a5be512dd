#include "presets/PresetFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
std::mutex& processWideMutex()
{
    static std::mutex mutex;
    return mutex;
}

// How deep the calling thread holds the lock: a step that already holds it (Save As calling the
// list refresh) must not wait for itself.
thread_local int depthOnThisThread = 0;

int openLockFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toRawUTF8();
    const int fd = ::open (path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // Another user's lock file in a shared folder: flock needs no write access.
    return ::open (path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}
} // namespace

const juce::String PresetFolderLock::lockFileName { ".K746Presets.lock" };

PresetFolderLock::PresetFolderLock (const juce::File& presetFolder, int waitMs)
{
    if (depthOnThisThread > 0)
    {
        outcome = Outcome::held;
        nested = true;
        ++depthOnThisThread;
        return;
    }
    if (presetFolder == juce::File() || ! presetFolder.isDirectory())
        return;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));

    // Both locks are tried without blocking and the attempt repeated until the deadline: a
    // timed wait on the mutex is not seen by every thread checker, and flock has none at all.
    for (;;)
    {
        if (! holdsProcessMutex)
            holdsProcessMutex = processWideMutex().try_lock();

        if (holdsProcessMutex)
        {
            if (fd < 0 && (fd = openLockFile (presetFolder.getChildFile (lockFileName))) < 0)
                return;

            const bool locked = ::flock (fd, LOCK_EX | LOCK_NB) == 0;
            // A file system without file locks: this process's instances still exclude each
            // other, which is all that can be had there.
            if (locked || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
            {
                outcome = Outcome::held;
                ++depthOnThisThread;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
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
    if (outcome == Outcome::held)
        --depthOnThisThread;
    if (nested)
        return;
    if (fd >= 0)
        ::close (fd); // releases the flock
    if (holdsProcessMutex)
        processWideMutex().unlock();
}
