#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's content the way databases do: the bytes go into a new hidden temporary file
// in the target's folder ("." + name + "_temp" + hexadecimal digits + extension), every write is
// checked, the file is flushed to the disk and only then renamed over the target; the folder is
// synced after the rename. On any failure the temporary file is removed and the target keeps its
// bytes, so a full disk, a file size limit or an I/O error never leaves a short or empty file.
// True only once the new content has replaced the target. The temporary file gets the target's
// permissions when the target exists.
bool replaceFileDurably (const juce::File& target, const void* data, size_t size);
