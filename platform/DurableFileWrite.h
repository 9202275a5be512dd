#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's content the way databases do: the bytes go into a new hidden temporary file
// in the target's folder, every write is checked, the file is flushed to the disk and only then
// renamed over the target. On any failure before the rename the temporary file is removed and the
// target keeps its bytes, so a full disk, a file size limit or an I/O error never leaves a short or
// empty file. True once the new content has replaced the target.
//
// The temporary file's name has a fixed length whatever the target's name (see
// temporaryWriteName), so every name the file system holds can be written. It gets the target's
// permissions when the target exists, where the file system allows: one that refuses to change
// them (FAT-family mounts, shares that map every owner to one) still takes the write.
//
// After the rename the folder is synced, so that the rename itself survives a crash; a batch of
// writes into one folder may leave that to its caller, who syncs the folder once after the last
// write. A failed folder sync does not undo a write: the new bytes are the file's by then.
enum class FolderSync
{
    afterWrite,
    byCaller
};

bool replaceFileDurably (const juce::File& target, const void* data, size_t size,
                         FolderSync folderSync = FolderSync::afterWrite);

// Makes the renames done in the folder survive a crash. False when the folder could not be opened
// or synced; a file system that cannot sync a folder at all counts as synced.
bool syncFolder (const juce::File& folder);

// The name of a write's temporary file: "." + "temp_" + 16 hexadecimal digits of the token + the
// target's extension.
juce::String temporaryWriteName (const juce::File& target, juce::uint64 token);
