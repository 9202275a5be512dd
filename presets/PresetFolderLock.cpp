#include "presets/PresetFolderLock.h"

#include "presets/PresetLockFile.h"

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

// The lock of the outermost step on this thread while it holds the process-wide mutex: a nested
// step must not try a mutex its own thread holds.
thread_local const PresetFolderLock* outermostOnThisThread = nullptr;

// flock's errors from a file system that has no file locks at all.
bool locksUnsupported (int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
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

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));

    // Every lock is tried without blocking and the attempt repeated until the deadline: a timed
    // wait on the mutex is not seen by every thread checker, and flock has none at all.
    for (;;)
    {
        if (! holdsProcessMutex && processWideMutex().try_lock())
        {
            holdsProcessMutex = true;
            outermostOnThisThread = this;
        }

        const auto attempt = holdsProcessMutex ? tryLockFile() : Attempt::wait;
        if (attempt == Attempt::decided)
            break;
        if (Clock::now() >= deadline)
        {
            outcome = Outcome::busy;
            break;
        }
        if (attempt == Attempt::wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    if (outcome != Outcome::held)
        closeDescriptors();
}

PresetFolderLock::Attempt PresetFolderLock::tryLockFile()
{
    if (fd < 0)
    {
        const auto opened = presetlockfile::open (lockFile);
        if (opened.changing)
            return Attempt::again;
        if (opened.fd < 0)
        {
            outcome = opened.folderUnwritable ? Outcome::unlocked : Outcome::unusable;
            if (! opened.folderUnwritable)
                problem = presetlockfile::describeProblem (lockFile, opened.error, false);
            return Attempt::decided;
        }
        fd = opened.fd;
        openedReadOnly = opened.readOnly;
    }

    if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
    {
        outcome = Outcome::held;
        return Attempt::decided;
    }

    const int error = errno;
    // A file system without file locks: this process's instances still exclude each other, which
    // is all that can be had there.
    if (locksUnsupported (error))
    {
        outcome = Outcome::held;
        return Attempt::decided;
    }
    if (error == EWOULDBLOCK || error == EINTR)
        return Attempt::wait;
    // Anything but another holder: this lock file cannot keep anyone out.
    outcome = Outcome::unusable;
    problem = presetlockfile::describeProblem (lockFile, error, openedReadOnly);
    return Attempt::decided;
}

void PresetFolderLock::closeDescriptors() noexcept
{
    if (fd >= 0)
        ::close (fd); // releases the flock
    fd = -1;
}

PresetFolderLock::~PresetFolderLock()
{
    if (nested)
        return;
    closeDescriptors();
    if (holdsProcessMutex)
    {
        outermostOnThisThread = nullptr;
        processWideMutex().unlock();
    }
}
