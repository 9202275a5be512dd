#pragma once

#include <juce_core/juce_core.h>

// The preset folder's lock file as a file: opening it, creating it, and checking that the path
// still names it. Waiting for the lock and what its outcomes mean are PresetFolderLock's.
namespace presetlockfile
{
struct Opened
{
    int fd = -1;
    int error = 0;                 // why no descriptor
    bool folderUnwritable = false; // the folder cannot take a new file at all
    bool changing = false;         // the file came and went while it was opened: try again
    bool readOnly = false;         // another user's file this user may only read
    bool leaseBreaking = false;    // a regular file whose lease is being broken: try again shortly
};

// Opens the lock file, never through a link (and never a folder or anything but a file), and
// creates it when the folder has none. A new lock file appears only whole, readable and writable
// by everyone whatever the umask, so that every user who can write the folder can open and lock
// it from its first moment: it is made under a temporary name beside it, given its mode and then
// linked into place; when another creator's file got there first, that one is opened instead.
// A lock file of this user's own with a narrower mode (an older version made it under a strict
// umask) is widened, or every other user would be refused for good; only an empty file with no
// other name is, so that a private file of the user's linked at the lock's path keeps its mode.
// While a lease on the file is being broken (a file server that grants oplocks or delegations as
// kernel leases) the open cannot finish yet: that is a wait, told apart from a real failure.
Opened open (const juce::File& lockFile);

// Whether the path still names the very file the descriptor has open: a regular file, no link,
// of the same device and inode. A lock taken on a file that has since been removed, or that
// another file was renamed over, keeps out nobody who opens the path now.
bool pathNamesOpenFile (const juce::File& lockFile, int fd);

// Why a lock file cannot be used, for the user: what stands in its place, or the error.
juce::String describeProblem (const juce::File& lockFile, int error, bool openedReadOnly);
} // namespace presetlockfile
