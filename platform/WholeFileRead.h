#pragma once

#include <juce_core/juce_core.h>

// Reads a file's bytes as the file that was opened holds them: the length is where reading that
// file ends, never the size of whatever the path names by the end. Another process may rename a
// new file over the path meanwhile (another instance saving or re-indexing a preset); the read
// still gives the opened file's bytes, whole.
//
// A file larger than the limit is refused without reading it, and so is one that grows past it
// while it is read: every start reads every preset, and a file of gigabytes would cost a host its
// time and memory. The limit lies far above the largest state this plug-in writes (a few
// kilobytes).
//
// A regular file whose lease is being broken (a file server that grants oplocks or delegations as
// kernel leases) cannot be opened until its holder lets go: the read waits for that a bounded
// time, then fails.
//
// Failed, with the block emptied, when the file cannot be opened, is not a regular file (a FIFO in
// its place is refused without waiting for a writer), is too large, or a read fails; nothing is
// thrown, not even when there is no memory for the bytes.
constexpr juce::int64 wholeFileReadLimit = 16 * 1024 * 1024;
constexpr int wholeFileLeaseWaitMs = 1500;

enum class WholeFileRead
{
    done,
    tooLarge, // larger than wholeFileReadLimit: nothing was read
    failed
};

WholeFileRead readWholeFileWithReason (const juce::File& file, juce::MemoryBlock& bytes);

// True when the read was done.
inline bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    return readWholeFileWithReason (file, bytes) == WholeFileRead::done;
}
