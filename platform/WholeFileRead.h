#pragma once

#include <juce_core/juce_core.h>

// Reads a file's bytes as the file that was opened holds them: the length is where reading that
// file ends, never the size of whatever the path names by the end. Another process may rename a
// new file over the path meanwhile (another instance saving or re-indexing a preset); the read
// still gives the opened file's bytes, whole.
//
// False, with the block emptied, when the file cannot be opened, is not a regular file (a FIFO in
// its place is refused without waiting for a writer) or a read fails.
bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes);
