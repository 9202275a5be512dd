#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// Serialises every read-modify-write of the preset folder: the start's re-indexing, Save, Save As
// with its re-indexing and "Set Default Size". Other instances of the plug-in may run in this
// process or in others (a second host, a scanner, a sandboxed instance); without the lock one of
// them could rewrite a preset from a copy it read before another saved it.
//
// The lock is an advisory lock (flock) on a hidden file in the folder, opened anew by every
// holder, so two holders exclude each other within one process as between processes; a
// process-wide mutex stands in front of it for file systems whose flock is per process. A holder
// checks, once it has the file's lock, that the path still names that file: one that was removed
// or replaced since it was opened keeps nobody out, and is let go. The folder itself is locked
// first: another program may remove or replace the lock file even while an instance is inside,
// but not the folder, so on this machine two holders never meet. On a network share the folder's
// lock reaches only this machine, and the lock file keeps other machines' instances out. The
// lock never waits longer than it was told: the message thread must never stall for long.
class PresetFolderLock
{
public:
    enum class Outcome
    {
        held,     // the folder is ours until the lock goes away
        busy,     // another holder kept it (or its file kept changing) for the whole wait
        unusable, // the lock file cannot be opened or locked: nobody can tell who else writes
        unlocked  // no folder, or one this process cannot write: its writes fail whole by themselves
    };

    // A step nested in another step on the same thread (Save As calling the list refresh) has the
    // outer step's outcome at once: that thread holds the process-wide mutex already.
    //
    // The waits: a start or a list refresh skips its rewriting rather than hold up a host; a
    // save waits a little longer before it tells the user that the folder is busy.
    static constexpr int startWaitMs = 250;
    static constexpr int saveWaitMs = 1500;

    // Hidden, and with an extension no listing or clean-up ever touches. It appears only whole,
    // with read and write for everyone whatever the umask, so that the instances of every user
    // who can write the folder can lock it (see presetlockfile::open).
    static const juce::String lockFileName;

    PresetFolderLock (const juce::File& presetFolder, int waitMs);
    ~PresetFolderLock();

    bool isHeld() const noexcept { return outcome == Outcome::held; }
    // Whether the caller must leave the folder alone: another holder has it, or the lock file
    // cannot be used (a folder or a link in its place, another user's file this user may not
    // open, no descriptors left), so that another writer could not be kept out. Only where the
    // folder itself cannot be written does a step go on unlocked: its writes fail whole there.
    bool isBusy() const noexcept { return outcome == Outcome::busy || outcome == Outcome::unusable; }
    Outcome getOutcome() const noexcept { return outcome; }

    // The lock file, and for an unusable one why it cannot be used.
    const juce::File& getLockFile() const noexcept { return lockFile; }
    const juce::String& getProblem() const noexcept { return problem; }

private:
    enum class Attempt
    {
        decided, // the outcome is known
        wait,    // another holder has the folder or the file
        again    // the lock file changed under this attempt: try again at once
    };
    // The process-wide mutex and this thread's mark that its outermost step holds it, let go
    // together when the lock goes away, however it goes: an exception in the middle of taking the
    // lock must leave neither behind, or every later step in the process would wait in vain.
    class ProcessWideHold
    {
    public:
        ProcessWideHold() = default;
        ~ProcessWideHold();
        bool tryTake (const PresetFolderLock& step);

    private:
        std::unique_lock<std::mutex> mutexLock;
        JUCE_DECLARE_NON_COPYABLE (ProcessWideHold)
    };

    void waitForLock (const juce::File& presetFolder, int waitMs);
    bool tryFolder (const juce::File& presetFolder); // true once locked, or known it cannot be
    Attempt tryLockFile();
    void closeDescriptors() noexcept;

    juce::File lockFile;
    Outcome outcome = Outcome::unlocked;
    juce::String problem;
    int folderFd = -1;
    bool folderDone = false; // the folder is locked, or cannot be
    int fd = -1;
    bool openedReadOnly = false;
    ProcessWideHold processWide;
    bool nested = false;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderLock)
};
