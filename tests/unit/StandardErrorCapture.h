#pragma once

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace k746test
{
// Everything written to file descriptor 2 while it lives (std::cerr, the C library's stderr or a
// plain write from anywhere in the process), through a pipe that a thread of its own drains, so
// that even endless output never blocks the writer. Keeps the first `kept` bytes and counts all.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture (std::size_t kept = 4096) : kept (kept)
    {
        std::cerr.flush();
        std::fflush (stderr);

        int ends[2];
        if (::pipe (ends) != 0)
            return;

        saved = ::dup (2);
        ::dup2 (ends[1], 2);
        ::close (ends[1]);
        readEnd = ends[0];
        working = true;
        reader = std::thread ([this]
        {
            char chunk[4096];
            for (;;)
            {
                const auto n = ::read (readEnd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                count += (std::size_t) n;
                if (text.size() < this->kept)
                    text.append (chunk, std::min ((std::size_t) n, this->kept - text.size()));
            }
        });
    }

    ~StandardErrorCapture() { finish(); }

    // Puts standard error back; afterwards the counts are final.
    void finish()
    {
        if (saved < 0)
            return;
        std::cerr.flush();
        std::fflush (stderr);
        ::dup2 (saved, 2); // closes the pipe's last writing end
        ::close (saved);
        saved = -1;
        reader.join();
        ::close (readEnd);
    }

    // Whether standard error was redirected at all.
    bool isWorking() const noexcept { return working; }
    const std::string& getText() const noexcept { return text; }
    std::size_t getByteCount() const noexcept { return count; }

private:
    std::size_t kept;
    int saved = -1;
    int readEnd = -1;
    std::thread reader;
    std::string text;
    std::size_t count = 0;
    bool working = false;
};
} // namespace k746test
