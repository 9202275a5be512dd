#include "WholeFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// Reads until the end of the file, growing the block as it goes. The open file's size only sizes
// the first buffer: the file may be longer or shorter by the time it is read.
bool readToEnd (int fd, size_t expectedSize, juce::MemoryBlock& bytes)
{
    size_t filled = 0;
    bytes.setSize (expectedSize + 1); // one more byte, so that the end is seen without growing
    for (;;)
    {
        if (filled == bytes.getSize())
            bytes.setSize (bytes.getSize() * 2);
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    bytes.setSize (filled);
    return true;
}
} // namespace

bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (file == juce::File())
        return false;

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size >= 0;
    if (ok) // a regular file: reads wait for the disk as usual
    {
        const int flags = ::fcntl (fd, F_GETFL);
        ok = flags >= 0 && ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    ok = ok && readToEnd (fd, (size_t) info.st_size, bytes);
    ::close (fd); // nothing was written: a failing close loses nothing
    if (! ok)
        bytes.reset();
    return ok;
}
