#include "WholeFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

namespace
{
constexpr size_t limit = (size_t) wholeFileReadLimit;

// Opens the file for reading without ever waiting on a FIFO for a writer. A regular file whose
// lease is being broken refuses such an open with EWOULDBLOCK until the lease's holder lets go:
// the open is tried again until the wait's bound.
int openForReading (const char* path)
{
    using Clock = std::chrono::steady_clock;
    const auto giveUpAt = Clock::now() + std::chrono::milliseconds (wholeFileLeaseWaitMs);
    for (;;)
    {
        const int fd = ::open (path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno != EWOULDBLOCK)
            return fd;
        struct stat info {};
        if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode) || Clock::now() >= giveUpAt)
            return -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

// Reads until the end of the file, growing the block as it goes, but never past one byte more
// than the limit. The open file's size only sizes the first buffer: the file may be longer or
// shorter by the time it is read.
WholeFileRead readToEnd (int fd, size_t expectedSize, juce::MemoryBlock& bytes)
{
    size_t filled = 0;
    bytes.setSize (juce::jmin (expectedSize, limit) + 1); // one more byte, so that the end is seen without growing
    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if (filled > limit)
                return WholeFileRead::tooLarge; // grew past the limit while it was read
            bytes.setSize (juce::jmin (bytes.getSize() * 2, limit + 1));
        }
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return WholeFileRead::failed;
        }
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    bytes.setSize (filled);
    return WholeFileRead::done;
}

WholeFileRead readOpenFile (int fd, juce::MemoryBlock& bytes)
{
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
        return WholeFileRead::failed;
    if (info.st_size > wholeFileReadLimit)
        return WholeFileRead::tooLarge;

    // A regular file: reads wait for the disk as usual.
    const int flags = ::fcntl (fd, F_GETFL);
    if (flags < 0 || ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return WholeFileRead::failed;

    try
    {
        return readToEnd (fd, (size_t) info.st_size, bytes);
    }
    catch (const std::bad_alloc&)
    {
        return WholeFileRead::failed;
    }
}
} // namespace

WholeFileRead readWholeFileWithReason (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (file == juce::File())
        return WholeFileRead::failed;

    const int fd = openForReading (file.getFullPathName().toRawUTF8());
    if (fd < 0)
        return WholeFileRead::failed;

    const auto result = readOpenFile (fd, bytes);
    ::close (fd); // nothing was written: a failing close loses nothing
    if (result != WholeFileRead::done)
        bytes.reset();
    return result;
}
