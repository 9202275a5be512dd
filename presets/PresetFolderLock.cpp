#include "presets/PresetFolderLock.h"

#include "presets/PresetLockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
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

    try
    {
        waitForLock (presetFolder, waitMs);
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory while opening the lock file: nobody can tell who else writes.
        closeDescriptors();
        outcome = Outcome::unusable;
        problem = std::strerror (ENOMEM);
    }
}

void PresetFolderLock::waitForLock (const juce::File& presetFolder, int waitMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));

    // Every lock is tried without blocking and the attempt repeated until the deadline: a timed
    // wait on the mutex is not seen by every thread checker, and flock has none at all.
    for (;;)
    {
        const auto attempt = processWide.tryTake (*this) && tryFolder (presetFolder) ? tryLockFile() : Attempt::wait;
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

bool PresetFolderLock::tryFolder (const juce::File& presetFolder)
{
    // No program can rename a file over the folder, or remove it while it holds presets, so on
    // this machine the folder's lock keeps two holders apart even when the lock file is removed or
    // replaced while one of them is inside. Where it cannot be had (a folder this user may write
    // but not read, a file system without locks) the lock file alone serves.
    if (folderDone)
        return true;
    if (folderFd < 0)
        folderFd = ::open (presetFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0 && ::flock (folderFd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return false;
        ::close (folderFd);
        folderFd = -1;
    }
    folderDone = true;
    return true;
}

PresetFolderLock::Attempt PresetFolderLock::tryLockFile()
{
    // Taken after the folder's: a network share locks the file for every machine that uses the
    // folder, where it locks the folder for this machine alone.
    if (fd < 0)
    {
        const auto opened = presetlockfile::open (lockFile);
        if (opened.changing)
            return Attempt::again;
        if (opened.leaseBreaking)
            return Attempt::wait; // the lease's holder lets go within its break time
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
        if (presetlockfile::pathNamesOpenFile (lockFile, fd))
        {
            outcome = Outcome::held;
            return Attempt::decided;
        }
        // The file was removed, or another renamed over it, since it was opened: its lock keeps
        // out nobody who opens the path now. Let go, and lock what the path names.
        ::close (fd);
        fd = -1;
        return Attempt::again;
    }

    const int error = errno;
    // A file system without file locks: the folder's lock, where it was had, and this process's
    // mutex still exclude what they can.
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
    // Closing releases the flocks.
    if (fd >= 0)
        ::close (fd);
    if (folderFd >= 0)
        ::close (folderFd);
    fd = folderFd = -1;
}

PresetFolderLock::~PresetFolderLock()
{
    if (! nested)
        closeDescriptors(); // before the process-wide mutex goes, with the member that holds it
}

bool PresetFolderLock::ProcessWideHold::tryTake (const PresetFolderLock& step)
{
    if (mutexLock.owns_lock())
        return true;
    mutexLock = std::unique_lock<std::mutex> (processWideMutex(), std::try_to_lock);
    if (mutexLock.owns_lock())
        outermostOnThisThread = &step;
    return mutexLock.owns_lock();
}

PresetFolderLock::ProcessWideHold::~ProcessWideHold()
{
    if (mutexLock.owns_lock())
        outermostOnThisThread = nullptr;
}
