#include "presets/PresetLockFile.h"

#include "platform/DurableFileWrite.h"
#include "presets/PresetNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace presetlockfile
{
namespace
{
// Never through a link; never waiting on a FIFO someone put in the file's place.
constexpr int openFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr mode_t everyone = 0666;

// Errors of creating a file that mean the folder cannot take a new file at all: a read-only file
// system, no right to create a file in it, no space, the folder gone. Every write of the step
// fails whole there.
bool folderCannotBeWritten (int error)
{
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT || error == ENOENT;
}

// Errors of link() from a file system that has no hard links (the FAT family, some shares).
bool noHardLinks (int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// Whether the open file is a narrow lock file of this user's own that may be opened up for others:
// only one with no other name and no content is. A file that has another name may be a private
// file of the user's that someone linked at the lock's path, and one with content is no lock file
// this plug-in made; widening either would hand the user's file to everyone. Such a file is
// locked on as it stands.
bool mayWiden (const struct stat& info)
{
    return info.st_uid == ::geteuid() && (info.st_mode & everyone) != everyone && info.st_nlink == 1 && info.st_size == 0;
}

// Keeps the descriptor only for a regular file. One of this user's own that others may not open
// is opened up for them, when it is safe to.
Opened usable (int fd, bool readOnly)
{
    struct stat info {};
    const bool known = ::fstat (fd, &info) == 0;
    if (! known || ! S_ISREG (info.st_mode))
    {
        const int error = known ? EINVAL : errno;
        ::close (fd);
        return { -1, error };
    }
    if (mayWiden (info))
        (void) ::fchmod (fd, everyone); // best effort, as every mode change here
    return { fd, 0, false, false, readOnly };
}

// Why an open failed. O_NONBLOCK makes an open that a lease break holds up fail at once with
// EWOULDBLOCK: for a regular file that is a wait, not a fault. Anything else in the file's place
// is refused at once.
Opened openFailed (const char* path, int error)
{
    struct stat info {};
    if (error == EWOULDBLOCK && ::lstat (path, &info) == 0 && S_ISREG (info.st_mode))
        return { -1, error, false, false, false, true };
    return { -1, error };
}

// The lock file as it stands; ENOENT when there is none.
Opened openExisting (const char* path)
{
    if (const int fd = ::open (path, O_RDWR | openFlags); fd >= 0)
        return usable (fd, false);
    // Another user's lock file in a shared folder: a local flock needs no write access.
    if (errno != EACCES && errno != EROFS)
        return openFailed (path, errno);
    if (const int fd = ::open (path, O_RDONLY | openFlags); fd >= 0)
        return usable (fd, true);
    return openFailed (path, errno);
}

// A file system without hard links keeps one mode for all its files: the file is made in place.
Opened createInPlace (const char* path)
{
    const int fd = ::open (path, O_RDWR | O_CREAT | O_EXCL | openFlags, everyone);
    if (fd >= 0)
    {
        (void) ::fchmod (fd, everyone);
        return { fd };
    }
    const int error = errno;
    return { -1, error, folderCannotBeWritten (error), error == EEXIST };
}

// The temporary name is a preset write's (hidden, with the preset extension): the listing never
// shows it, and one that a creator left when it died before the link, the next step's sweep of
// stale temporary files removes.
Opened createWhole (const juce::File& lockFile)
{
    const auto path = lockFile.getFullPathName();
    const auto nameSource = lockFile.withFileExtension (Ids::presetExtension);
    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto temporary = lockFile.getSiblingFile (temporaryWriteName (nameSource, (juce::uint64) random.nextInt64()))
                                   .getFullPathName();
        const int fd = ::open (temporary.toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | openFlags, everyone);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
        {
            const int error = errno;
            return { -1, error, folderCannotBeWritten (error) };
        }

        (void) ::fchmod (fd, everyone); // the umask took bits off
        const bool linked = ::link (temporary.toRawUTF8(), path.toRawUTF8()) == 0;
        const int error = errno;
        ::unlink (temporary.toRawUTF8());
        if (linked)
            return { fd };
        ::close (fd);
        if (noHardLinks (error))
            return createInPlace (path.toRawUTF8());
        // EEXIST: another creator's file got there first. ENOENT: the temporary file was swept
        // away meanwhile.
        return { -1, error, false, error == EEXIST || error == ENOENT };
    }
    return { -1, EEXIST, false, true };
}
} // namespace

Opened open (const juce::File& lockFile)
{
    const auto path = lockFile.getFullPathName();
    auto opened = openExisting (path.toRawUTF8());
    if (opened.fd >= 0 || opened.error != ENOENT)
        return opened;
    opened = createWhole (lockFile);
    if (opened.changing) // whatever another creator linked into place
        opened = openExisting (path.toRawUTF8());
    if (opened.fd < 0 && opened.error == ENOENT && ! opened.folderUnwritable)
        opened.changing = true; // removed again at once: the caller tries again
    return opened;
}

bool pathNamesOpenFile (const juce::File& lockFile, int fd)
{
    struct stat opened {}, named {};
    return ::fstat (fd, &opened) == 0 && ::lstat (lockFile.getFullPathName().toRawUTF8(), &named) == 0
        && S_ISREG (named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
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
        if (! S_ISREG (info.st_mode))
            return "something other than a file stands in its place";
    }
    return std::strerror (error);
}
} // namespace presetlockfile
