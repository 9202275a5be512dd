#include "DurableFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false; // ENOSPC, EFBIG (a file size limit, with SIGXFSZ ignored), EIO, ...
        }
        if (written == 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

bool closeChecked (int fd)
{
    // Linux releases the descriptor even when close reports an error; retrying would close
    // whatever another thread opened under the same number meanwhile.
    return ::close (fd) == 0;
}

// Opens a new temporary file beside the target, never one that exists already.
int createTemporaryBeside (const juce::File& target, juce::File& temporary)
{
    const auto folder = target.getParentDirectory();
    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = folder.getChildFile (temporaryWriteName (target, (juce::uint64) random.nextInt64()));
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

juce::String temporaryWriteName (const juce::File& target, juce::uint64 token)
{
    return ".temp_" + juce::String::toHexString ((juce::int64) token).paddedLeft ('0', 16) + target.getFileExtension();
}

bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync a directory says so with EINVAL.
    bool synced = ::fsync (fd) == 0 || errno == EINVAL;
    synced = closeChecked (fd) && synced;
    return synced;
}

bool replaceFileDurably (const juce::File& target, const void* data, size_t size, FolderSync folderSync)
{
    if (target == juce::File() || (data == nullptr && size > 0) || target.isDirectory())
        return false;

    juce::File temporary;
    const int fd = createTemporaryBeside (target, temporary);
    if (fd < 0)
        return false;

    // Best effort: the content matters, the permissions are a courtesy some file systems refuse.
    struct stat targetInfo {};
    if (::stat (target.getFullPathName().toRawUTF8(), &targetInfo) == 0)
        (void) ::fchmod (fd, targetInfo.st_mode & 07777);

    bool ok = writeAll (fd, static_cast<const char*> (data), size);
    ok = ok && ::fsync (fd) == 0;
    ok = closeChecked (fd) && ok;
    ok = ok && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }
    if (folderSync == FolderSync::afterWrite)
        syncFolder (target.getParentDirectory());
    return true;
}
