#pragma once

#include <juce_core/juce_core.h>

// Serialises every read-modify-write of the preset folder: the start's re-indexing, Save, Save As
// with its re-indexing and "Set Default Size". Other instances of the plug-in may run in this
// process or in others (a second host, a scanner, a sandboxed instance); without the lock one of
// them could rewrite a preset from a copy it read before another saved it.
//
// The lock is an advisory lock (flock) on a hidden file in the folder, opened anew by every
// holder, so two holders exclude each other within one process as between processes; a
// process-wide mutex stands in front of it for file systems whose flock is per process. The
// lock never waits longer than it was told: the message thread must never stall for long.
class PresetFolderLock
{
public:
    enum class Outcome
    {
        held,        // the folder is ours until the lock goes away
        busy,        // another holder kept it for the whole wait
        unavailable  // no folder, or its lock file cannot be opened (a full or read-only disk)
    };

    // A thread that holds the lock already holds it again at once (the steps nest).
    //
    // The waits: a start or a list refresh skips its rewriting rather than hold up a host; a
    // save waits a little longer before it tells the user that the folder is busy.
    static constexpr int startWaitMs = 250;
    static constexpr int saveWaitMs = 1500;

    // Hidden, and with an extension no listing or clean-up ever touches.
    static const juce::String lockFileName;

    PresetFolderLock (const juce::File& presetFolder, int waitMs);
    ~PresetFolderLock();

    bool isHeld() const noexcept { return outcome == Outcome::held; }
    // Whether the caller may go on to write. Only a busy folder stops it: where no lock file can
    // be opened (no folder yet, a full or read-only disk) the writes themselves fail or succeed,
    // and each leaves every file whole either way.
    bool isBusy() const noexcept { return outcome == Outcome::busy; }
    Outcome getOutcome() const noexcept { return outcome; }

private:
    Outcome outcome = Outcome::unavailable;
    int fd = -1;
    bool holdsProcessMutex = false;
    bool nested = false;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderLock)
};
