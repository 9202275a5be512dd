#include "ChildProcessSupport.h"
#include "ControlTestSupport.h"
#include "PresetTestSupport.h"
#include "ProcessorTestSupport.h"

#include "gui/editor/PluginEditor.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

using namespace k746test;

namespace
{
constexpr const char* rootVariable = "K746_CHILD_DOCUMENTS_ROOT";
constexpr const char* stopVariable = "K746_CHILD_STOP_FILE";
constexpr const char* folderVariable = "K746_CHILD_PRESET_FOLDER";
constexpr const char* logVariable = "K746_CHILD_LOG";
constexpr const char* userVariable = "K746_CHILD_USER";
constexpr const char* partnerVariable = "K746_CHILD_PARTNER";

juce::File fileFromVariable (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::File (juce::String (value)) : juce::File();
}

// What stands where the folder's lock file belongs, made for real in the folder.
enum class LockFilePlace
{
    free,         // nothing yet: the first holder creates the lock file
    folder,       // a folder of that name
    danglingLink, // a symbolic link to nothing
    fileLink,     // a symbolic link to a file
    pipe          // a named pipe, which must not hold up whoever opens it
};

void occupyLockFilePlace (const juce::File& folder, LockFilePlace place)
{
    const auto lockFile = folder.getChildFile (PresetFolderLock::lockFileName);
    const auto path = lockFile.getFullPathName().toRawUTF8();
    switch (place)
    {
        case LockFilePlace::free: break;
        case LockFilePlace::folder: ASSERT_TRUE (lockFile.createDirectory()); break;
        case LockFilePlace::danglingLink: ASSERT_EQ (::symlink ("nowhere", path), 0); break;
        case LockFilePlace::fileLink:
            ASSERT_TRUE (folder.getChildFile ("target").create());
            ASSERT_EQ (::symlink ("target", path), 0);
            break;
        case LockFilePlace::pipe: ASSERT_EQ (::mkfifo (path, 0644), 0); break;
    }
}

// Appends a record of this process entering ('E') or leaving ('L') the folder, in one write on a
// file opened for appending, so the file's order is the order of the events.
void appendRecord (int fd, char kind)
{
    const auto line = juce::String::charToString (kind) + " " + juce::String (::getpid()) + "\n";
    const auto size = (ssize_t) line.getNumBytesAsUTF8();
    ASSERT_EQ (::write (fd, line.toRawUTF8(), (size_t) size), size);
}

// How often a holder entered while another was inside, from the records in the order written.
int overlapsIn (const juce::StringArray& records)
{
    int inside = 0, overlaps = 0;
    for (const auto& record : records)
    {
        if (record.startsWithChar ('E'))
            overlaps += inside++ > 0 ? 1 : 0;
        else if (record.startsWithChar ('L'))
            --inside;
    }
    return overlaps;
}

// Makes a fresh folder that every user may write and nobody may clean out of another's files.
void makeSharedFolder (const juce::File& folder)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 01777), 0);
}

// A processor on a fresh documents root whose folder holds Default, Alpha (regen 1) and Beta
// (regen 2), and a preset bar with Beta applied.
struct SavingInstance
{
    explicit SavingInstance (int paddingCharacters = 0)
    {
        if (paddingCharacters > 0) // large presets: reading and rewriting one takes a while
            processor->setExtraValue (juce::String::repeatedString ("0123456789", paddingCharacters / 10), "test_padding", Ids::extraType);
        for (auto [name, regen] : { std::pair<const char*, float> { "Alpha", 1.0f }, { "Beta", 2.0f } })
        {
            processor.set (ParamIds::regen, regen);
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            writeBytes (file (name), state);
        }
        bar = std::make_unique<PresetManagerGui> (*processor);
        bar->reportError = [this] (const juce::String& title, const juce::String& message) { errors.add (title + ": " + message); };
        bar->presetBoxLAF.presetPopupShown = true;
        bar->presetBox.setSelectedId (3, juce::sendNotificationSync);
    }

    juce::File folder() { return processor->presetFolder; }
    juce::File file (const char* name) { return folder().getChildFile (juce::String (name) + Ids::presetExtension); }

    ProcessorFixture processor;
    std::unique_ptr<PresetManagerGui> bar;
    juce::StringArray errors;
};

// Another process holding a lock (util-linux's flock), for as long as it lives: by default on the
// folder's lock file alone, as an instance on another machine sharing the folder holds it; or on
// the folder itself, as another program on this machine may.
struct LockHeldByAnotherProcess
{
    enum class On
    {
        lockFile,
        folderItself
    };

    explicit LockHeldByAnotherProcess (const juce::File& folder, On on = On::lockFile)
        : held (folder.getSiblingFile ("held " + juce::Uuid().toString()))
    {
        // The shell opens the lock file (or the folder), has flock lock that open file, says so
        // and becomes the sleep that keeps it: killing the holder releases the lock.
        const bool onFile = on == On::lockFile;
        started = holder.start (juce::StringArray { "sh", "-c",
                                                    juce::String ("exec 9") + (onFile ? ">>" : "<")
                                                        + "\"$0\" && flock -x 9 && : >\"$1\" && exec sleep 30",
                                                    onFile ? folder.getChildFile (PresetFolderLock::lockFileName).getFullPathName()
                                                           : folder.getFullPathName(),
                                                    held.getFullPathName() });
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (started && ! held.exists() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        started = started && held.exists();
    }
    ~LockHeldByAnotherProcess()
    {
        holder.kill();
        held.deleteFile();
    }

    const juce::File held;
    juce::ChildProcess holder;
    bool started = false;
};

// Whether a descriptor of this process has the file open, by the kernel's account.
bool openInThisProcess (const juce::File& file)
{
    bool found = false;
    if (auto* descriptors = ::opendir ("/proc/self/fd"))
    {
        while (const auto* entry = ::readdir (descriptors))
        {
            char target[4096];
            const auto length = ::readlinkat (::dirfd (descriptors), entry->d_name, target, sizeof (target));
            found = found || (length > 0 && juce::String::fromUTF8 (target, (int) length) == file.getFullPathName());
        }
        ::closedir (descriptors);
    }
    return found;
}
} // namespace

TEST (PresetFolderLock, ExcludesEveryOtherHolderButNotItsOwnThread)
{
    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    {
        const PresetFolderLock held (folder, 0);
        ASSERT_TRUE (held.isHeld());
        {
            const PresetFolderLock nested (folder, 0); // the steps of one save nest
            EXPECT_TRUE (nested.isHeld());
        }

        // Another instance on another thread waits its bound and gives up.
        std::atomic<int> outcome { -1 };
        auto startedAt = juce::Time::getMillisecondCounterHiRes();
        double waited = 0.0;
        std::thread other ([&]
        {
            outcome = (int) PresetFolderLock (folder, 100).getOutcome();
            waited = juce::Time::getMillisecondCounterHiRes() - startedAt;
        });
        other.join();
        EXPECT_EQ (outcome.load(), (int) PresetFolderLock::Outcome::busy);
        EXPECT_GE (waited, 95.0);
        EXPECT_LT (waited, 1000.0);
    }
    std::thread after ([&] { EXPECT_TRUE (PresetFolderLock (folder, 0).isHeld()); });
    after.join();

    // A second process: held while it lives, free once it is gone.
    {
        LockHeldByAnotherProcess other (folder);
        ASSERT_TRUE (other.started);
        EXPECT_TRUE (PresetFolderLock (folder, 50).isBusy());
    }
    EXPECT_TRUE (PresetFolderLock (folder, 1000).isHeld());

    // No folder: nothing to lock and nothing that waits.
    EXPECT_EQ (PresetFolderLock (folder.getChildFile ("missing"), 1000).getOutcome(), PresetFolderLock::Outcome::unlocked);
    EXPECT_FALSE (PresetFolderLock (folder.getChildFile ("missing"), 1000).isBusy());
}

// A lock file that cannot be opened or locked keeps everyone out at once, and says why: it cannot
// tell whether another writer is at work. The lock file an instance creates can be locked by
// every user who can write the folder, whatever the creator's umask.
TEST (PresetFolderLock, ALockFileThatCannotBeUsedIsBusyAndSaysWhy)
{
    struct Case
    {
        LockFilePlace place;
        PresetFolderLock::Outcome outcome;
        const char* problem;
    };
    const Case cases[] {
        { LockFilePlace::free, PresetFolderLock::Outcome::held, "" },
        { LockFilePlace::folder, PresetFolderLock::Outcome::unusable, "a folder stands in its place" },
        { LockFilePlace::danglingLink, PresetFolderLock::Outcome::unusable, "a link stands in its place" },
        { LockFilePlace::fileLink, PresetFolderLock::Outcome::unusable, "a link stands in its place" },
        { LockFilePlace::pipe, PresetFolderLock::Outcome::unusable, "something other than a file stands in its place" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.place);
        ScopedTempFolder temp;
        const auto folder = temp.getFolder();
        occupyLockFilePlace (folder, c.place);

        const auto oldMask = ::umask (077);
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        const PresetFolderLock lock (folder, 1000);
        const auto waited = juce::Time::getMillisecondCounterHiRes() - startedAt;
        ::umask (oldMask);

        EXPECT_EQ (lock.getOutcome(), c.outcome);
        EXPECT_EQ (lock.isBusy(), c.outcome != PresetFolderLock::Outcome::held);
        EXPECT_EQ (lock.getProblem(), c.problem);
        EXPECT_EQ (lock.getLockFile(), folder.getChildFile (PresetFolderLock::lockFileName));
        EXPECT_LT (waited, 500.0); // refused at once, not after the wait
        if (c.place == LockFilePlace::free)
        {
            struct stat info {};
            ASSERT_EQ (::lstat (lock.getLockFile().getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_EQ (info.st_mode & 07777, 0666u);
        }
    }

    // No descriptor left for the lock file: nobody can be kept out either.
    ScopedTempFolder temp;
    rlimit original {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &original), 0);
    rlimit limited = original;
    limited.rlim_cur = 256;
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &limited), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back (fd);
    const auto outcome = PresetFolderLock (temp.getFolder(), 0).getOutcome();
    const auto problem = PresetFolderLock (temp.getFolder(), 0).getProblem();
    for (const int fd : filler)
        ::close (fd);
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &original), 0);
    EXPECT_EQ (outcome, PresetFolderLock::Outcome::unusable);
    EXPECT_EQ (problem, juce::String (std::strerror (EMFILE)));
}

// Only a folder that cannot be written lets a step go on unlocked (its writes fail whole there).
// The step keeps the process-wide mutex, so a step nested in it on the same thread (Save As calling
// the list refresh) must have it at once and do its work rather than wait for itself; another
// thread waits. The folder is read-only through a mount of the child's own.
TEST (PresetFolderLock, AStepNestedInAnUnlockedStepGoesOnAtOnce)
{
    if (ChildTestRun::childRole() == "read-only folder")
    {
        const juce::File folder (juce::String (std::getenv (folderVariable)));
        const PresetFolderLock outer (folder, PresetFolderLock::saveWaitMs);
        ASSERT_EQ (outer.getOutcome(), PresetFolderLock::Outcome::unlocked);

        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        const auto listed = runRefreshPipeline (folder);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - startedAt, 100.0);
        EXPECT_EQ (fileNames (listed).joinIntoString ("|"), "Default.K746Preset|Alpha.K746Preset|Beta.K746Preset");
        {
            const PresetFolderLock nested (folder, PresetFolderLock::saveWaitMs);
            EXPECT_EQ (nested.getOutcome(), PresetFolderLock::Outcome::unlocked);
        }

        std::atomic<int> otherOutcome { -1 };
        std::thread other ([&] { otherOutcome = (int) PresetFolderLock (folder, 50).getOutcome(); });
        other.join();
        EXPECT_EQ (otherOutcome.load(), (int) PresetFolderLock::Outcome::busy);
        return;
    }

    if (! userNamespacesWork())
        GTEST_SKIP() << "this machine allows no user namespace, so no mount of the test's own can make a folder read-only";

    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    for (const auto* name : { "Default", "Beta", "Alpha" })
        writeBytes (folder.getChildFile (juce::String (name) + Ids::presetExtension), blobFromXmlText ("<K746/>"));
    ChildTestRun child ("read-only folder", { { folderVariable, folder.getFullPathName() } },
                        { "unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                          "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$@\"",
                          folder.getFullPathName() });
    ASSERT_TRUE (child.wasStarted());
    expectChildPasses (child);
}

// While another process holds the folder: a start leaves the files alone, every save says the
// folder is busy and writes nothing.
TEST (PresetFolderLock, ABusyFolderIsLeftAloneAndSavesSaySo)
{
    SavingInstance saving;
    const auto folder = saving.folder();
    // A stale index in Alpha for a start to rewrite.
    saving.processor->setExtraValue ("9.0", Ids::presetIndex, Ids::extraType);
    juce::MemoryBlock staleAlpha;
    saving.processor->getStateInformation (staleAlpha);
    writeBytes (saving.file ("Alpha"), staleAlpha);

    auto contents = [&]
    {
        juce::StringArray all;
        for (const auto& name : folderContents (folder))
            all.add (name + " " + juce::String::toHexString (readBytes (folder.getChildFile (name)).toBase64Encoding().hashCode64()));
        return all.joinIntoString ("\n");
    };
    // A stale temporary file: only a holder of the lock may remove it.
    const auto staleTemporary = folder.getChildFile (".temp_0123456789abcdef" + Ids::presetExtension);
    writeBytes (staleTemporary, staleAlpha);
    ASSERT_TRUE (staleTemporary.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2.0)));

    const auto before = contents();
    {
        LockHeldByAnotherProcess other (folder);
        ASSERT_TRUE (other.started);

        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        PluginProcessor starting;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - startedAt, 2000.0); // a bounded wait, not a hang
        EXPECT_EQ (fileNames (starting.presetFiles).joinIntoString ("|"), "Default.K746Preset|Alpha.K746Preset|Beta.K746Preset");

        saving.processor.set (ParamIds::regen, 6.0f);
        clickMomentary (saving.bar->saveButton);
        saving.bar->handleSaveAsResult (folder.getChildFile ("Gamma"));
        PluginEditor editor (*saving.processor);
        editor.mainPanel.presetBar.reportError = saving.bar->reportError;
        editor.setDefaultSize();

        EXPECT_EQ (contents(), before);
        const auto busy = "Error whilst saving: " + PresetManagerGui::folderBusyMessage();
        EXPECT_EQ (saving.errors.joinIntoString ("\n"), busy + "\n" + busy + "\n" + busy);
    }

    // Free again: the next start rewrites the stale index and removes the stale file.
    PluginProcessor starting;
    EXPECT_EQ (settingValues (*readState (saving.file ("Alpha")), Ids::presetIndex), std::vector<juce::String> { "1.0" });
    EXPECT_FALSE (staleTemporary.exists());
}

// Another program that locks the preset folder itself keeps every save out as another instance
// does, and the save's message names both, since no lock can tell them apart.
TEST (PresetFolderLock, AFolderLockedByAnotherProgramKeepsSavesOutAndSaysSo)
{
    SavingInstance saving;
    const auto betaBefore = readBytes (saving.file ("Beta"));
    LockHeldByAnotherProcess other (saving.folder(), LockHeldByAnotherProcess::On::folderItself);
    ASSERT_TRUE (other.started);

    saving.processor.set (ParamIds::regen, 6.0f);
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    clickMomentary (saving.bar->saveButton);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - startedAt;

    EXPECT_EQ (saving.errors.joinIntoString ("\n"), "Error whilst saving: " + PresetManagerGui::folderBusyMessage());
    EXPECT_TRUE (PresetManagerGui::folderBusyMessage().contains ("another instance or another program is using it"));
    EXPECT_GE (waited, PresetFolderLock::saveWaitMs - 5.0);
    EXPECT_EQ (readBytes (saving.file ("Beta")), betaBefore);
}

// One process saves a preset again and again while another starts instances and opens their
// preset bars in a loop, each of which re-reads and re-indexes the folder. Every save writes a
// stale index on purpose, so the other process always has the saved file to rewrite: without the
// folder's lock it rewrites some from copies read before the save, and the save is lost. The same
// holds whatever stands in the lock file's place: where nothing can be locked, every save is
// refused with the reason, and nothing a save reported done is ever undone.
TEST (PresetFolderLock, EverySaveSurvivesAnotherProcessStartingAndListing)
{
    if (ChildTestRun::childRole() == "starter")
    {
        ::setenv (TempDocumentsRoot::variableName, std::getenv (rootVariable), 1);
        const juce::File stop (juce::String (std::getenv (stopVariable)));
        int passes = 0;
        while (! stop.exists())
        {
            PluginProcessor instance;
            PresetManagerGui bar (instance);
            ++passes;
        }
        std::cout << "starts and listings: " << passes << std::endl;
        EXPECT_GT (passes, 0);
        return;
    }

    for (const auto place : { LockFilePlace::free, LockFilePlace::folder, LockFilePlace::danglingLink })
    {
        SCOPED_TRACE ((int) place);
        SavingInstance saving (200000);
        const auto beta = saving.file ("Beta");
        const auto lockFile = saving.folder().getChildFile (PresetFolderLock::lockFileName);
        lockFile.deleteFile(); // the one the bar's first listing made
        occupyLockFilePlace (saving.folder(), place);
        const auto stop = saving.folder().getSiblingFile ("stop");
        ChildTestRun starter ("starter", { { rootVariable, saving.processor.documentsRoot.getFolder().getFullPathName() },
                                           { stopVariable, stop.getFullPathName() } });
        ASSERT_TRUE (starter.wasStarted());

        std::mt19937 random (7);
        constexpr int saves = 300;
        int lost = 0;
        float lastDone = regenIn (beta);
        for (int i = 0; i < saves; ++i)
        {
            saving.processor->setExtraValue ("99.0", Ids::presetIndex, Ids::extraType); // stale on purpose
            saving.processor.set (ParamIds::regen, (float) (i % 90) / 10.0f);
            const int errorsBefore = saving.errors.size();
            clickMomentary (saving.bar->saveButton);
            if (saving.errors.size() == errorsBefore)
                lastDone = saving.processor->parameterTree.getRawParameterValue (ParamIds::regen)->load(); // as the parameter rounds it
            juce::Thread::sleep ((int) (random() % 4));
            lost += regenIn (beta) != lastDone ? 1 : 0;
        }
        stop.create();
        const auto output = starter.finish();
        stop.deleteFile();

        EXPECT_EQ (starter.getExitCode(), 0) << output;
        EXPECT_TRUE (output.contains ("starts and listings: ")) << output;
        EXPECT_EQ (lost, 0) << "of " << saves << " saves";
        EXPECT_FLOAT_EQ (regenIn (beta), lastDone);
        if (place == LockFilePlace::free)
        {
            EXPECT_TRUE (saving.errors.isEmpty()) << saving.errors.joinIntoString ("\n");
        }
        else
        {
            const auto refused = "Error whilst saving: "
                               + PresetManagerGui::unusableLockFileMessage (lockFile, place == LockFilePlace::folder ? "a folder stands in its place"
                                                                                                                    : "a link stands in its place");
            EXPECT_EQ (saving.errors.size(), saves);
            EXPECT_EQ (saving.errors[0], refused);
            EXPECT_EQ (saving.errors.strings.getLast(), refused);
        }
        std::cout << output.fromFirstOccurrenceOf ("starts and listings: ", true, false).upToFirstOccurrenceOf ("\n", false, false)
                  << " beside " << saves << " saves" << std::endl;
    }
}

// Several processes take the lock again and again while another process removes its file, or
// renames a new file over it, every 2 ms (a folder-sync tool, a clean-up, a copy arriving from
// another machine). Each holder records entering and leaving: a holder that locked a file the
// path no longer names, or one the path named only for a moment, would enter while another is
// inside.
TEST (PresetFolderLock, NoTwoHoldersAreInsideWhileItsFileIsRemovedOrReplaced)
{
    constexpr int holders = 3;
    constexpr int stepsPerHolder = 300;
    const auto role = ChildTestRun::childRole();
    if (role == "holder")
    {
        const auto folder = fileFromVariable (folderVariable);
        const int log = ::open (fileFromVariable (logVariable).getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE (log, 0);
        int held = 0;
        for (int step = 0; step < stepsPerHolder; ++step)
        {
            const PresetFolderLock lock (folder, 5000); // the exclusion is tested here, not the bound
            if (! lock.isHeld())
                continue;
            ++held;
            appendRecord (log, 'E');
            std::this_thread::sleep_for (std::chrono::microseconds (300)); // a step's reading and writing
            appendRecord (log, 'L');
        }
        ::close (log);
        EXPECT_EQ (held, stepsPerHolder);
        return;
    }
    if (role == "remover" || role == "replacer")
    {
        const auto folder = fileFromVariable (folderVariable);
        const auto lockPath = folder.getChildFile (PresetFolderLock::lockFileName).getFullPathName();
        const auto newPath = folder.getChildFile (".new lock file").getFullPathName();
        const auto stop = fileFromVariable (stopVariable);
        int changes = 0;
        while (! stop.exists())
        {
            if (role == "remover")
            {
                changes += ::unlink (lockPath.toRawUTF8()) == 0 ? 1 : 0;
            }
            else
            {
                const int fd = ::open (newPath.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                ASSERT_GE (fd, 0);
                ::close (fd);
                ASSERT_EQ (::rename (newPath.toRawUTF8(), lockPath.toRawUTF8()), 0);
                ++changes;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        std::cout << "lock file changes: " << changes << std::endl;
        EXPECT_GT (changes, 0);
        return;
    }

    for (const char* changer : { "remover", "replacer" })
    {
        SCOPED_TRACE (changer);
        ScopedTempFolder temp;
        const auto folder = temp.getFolder().getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
        const auto log = temp.getFolder().getChildFile ("log");
        ASSERT_TRUE (log.create());
        const auto stop = temp.getFolder().getChildFile ("stop");

        ChildTestRun changing (changer, { { folderVariable, folder.getFullPathName() }, { stopVariable, stop.getFullPathName() } });
        ASSERT_TRUE (changing.wasStarted());
        std::vector<std::unique_ptr<ChildTestRun>> holding;
        for (int i = 0; i < holders; ++i)
        {
            holding.push_back (std::make_unique<ChildTestRun> (
                "holder", std::vector<std::pair<juce::String, juce::String>> { { folderVariable, folder.getFullPathName() },
                                                                               { logVariable, log.getFullPathName() } }));
            ASSERT_TRUE (holding.back()->wasStarted());
        }
        for (auto& holder : holding)
            expectChildPasses (*holder);
        ASSERT_TRUE (stop.create());
        const auto changerOutput = changing.finish();
        EXPECT_EQ (changing.getExitCode(), 0) << changerOutput;

        juce::StringArray records;
        records.addLines (log.loadFileAsString().trimEnd());
        EXPECT_EQ (records.size(), 2 * holders * stepsPerHolder);
        const int overlaps = overlapsIn (records);
        EXPECT_EQ (overlaps, 0) << "of " << holders * stepsPerHolder << " steps";
        std::cout << changer << ": " << overlaps << " of " << holders * stepsPerHolder << " steps overlapped, "
                  << changerOutput.fromFirstOccurrenceOf ("lock file changes: ", true, false).upToFirstOccurrenceOf ("\n", false, false)
                  << std::endl;
    }
}

// An instance that opened the lock file and waits for its holder, while the file is removed and
// another process locks a new one in its place: when the old holder lets go, the waiter must not
// count the old file's lock as the folder's, or it would be inside with the new holder. The
// others lock the file alone, as instances on other machines sharing the folder do, so only the
// check that the path still names the locked file keeps them apart.
TEST (PresetFolderLock, AWaiterLetsGoOfALockFileRemovedMeanwhile)
{
    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    const auto lockFile = folder.getChildFile (PresetFolderLock::lockFileName);
    auto first = std::make_unique<LockHeldByAnotherProcess> (folder);
    ASSERT_TRUE (first->started);

    std::atomic<int> outcome { -1 };
    std::thread waiter ([&] { outcome = (int) PresetFolderLock (folder, 1000).getOutcome(); });
    for (int i = 0; i < 500 && ! openInThisProcess (lockFile); ++i)
        juce::Thread::sleep (1);
    const bool waiting = openInThisProcess (lockFile);
    ASSERT_TRUE (lockFile.deleteFile());
    LockHeldByAnotherProcess second (folder);
    first.reset(); // the removed file's lock is free now
    waiter.join();

    ASSERT_TRUE (waiting) << "the waiter never opened the lock file";
    ASSERT_TRUE (second.started);
    EXPECT_EQ (outcome.load(), (int) PresetFolderLock::Outcome::busy);
}

// Two users whose umask keeps everyone else out start on a fresh shared folder at the same
// instant, round after round: whichever of them creates the lock file, the other can open and
// lock it, so neither's step is refused, and no round leaves anything but the lock file behind.
// A narrow lock file of one user's own, as an older version left it under such a umask, keeps the
// other user out only until the owner's next step.
TEST (PresetFolderLock, EveryUserOfASharedFolderCanTakeItsLock)
{
    constexpr int rounds = 200;
    const auto role = ChildTestRun::childRole();
    if (role == "racing user")
    {
        ::umask (077);
        const auto shared = fileFromVariable (folderVariable);
        const juce::String me (std::getenv (userVariable)), partner (std::getenv (partnerVariable));
        int refused = 0;
        juce::String firstProblem;
        for (int round = 0; round < rounds; ++round)
        {
            // Both wait for each other, spinning, so that both create the lock file at once.
            ASSERT_TRUE (shared.getChildFile (juce::String (round) + " " + me).create());
            const auto partnerReady = shared.getChildFile (juce::String (round) + " " + partner).getFullPathName();
            const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
            while (::access (partnerReady.toRawUTF8(), F_OK) != 0 && juce::Time::getMillisecondCounter() < giveUpAt)
                continue;
            ASSERT_EQ (::access (partnerReady.toRawUTF8(), F_OK), 0) << "the other user never came to round " << round;

            const PresetFolderLock lock (shared.getChildFile (juce::String (round)), PresetFolderLock::saveWaitMs);
            if (! lock.isHeld())
            {
                ++refused;
                if (firstProblem.isEmpty())
                    firstProblem = lock.getProblem();
            }
        }
        std::cout << "refused: " << refused << " of " << rounds << std::endl;
        EXPECT_EQ (refused, 0) << firstProblem;
        return;
    }
    if (role == "one step")
    {
        const PresetFolderLock lock (fileFromVariable (folderVariable), 0);
        std::cout << "outcome: " << (int) lock.getOutcome() << std::endl;
        return;
    }

    constexpr int firstUser = 61001, secondUser = 61002;
    if (! canRunThisBinaryAs (firstUser) || ! canRunThisBinaryAs (secondUser))
        GTEST_SKIP() << "two real users need a run as root and a test binary that other users can reach and run";

    ScopedTempFolder temp;
    ASSERT_EQ (::chmod (temp.getFolder().getFullPathName().toRawUTF8(), 0755), 0);
    const auto shared = temp.getFolder().getChildFile ("shared");
    makeSharedFolder (shared);
    for (int round = 0; round < rounds; ++round)
        makeSharedFolder (shared.getChildFile (juce::String (round)));

    const auto racer = [&] (int user, const char* me, const char* partner)
    {
        return std::make_unique<ChildTestRun> ("racing user",
                                               std::vector<std::pair<juce::String, juce::String>> {
                                                   { folderVariable, shared.getFullPathName() }, { userVariable, me }, { partnerVariable, partner } },
                                               asUser (user));
    };
    auto first = racer (firstUser, "first", "second");
    auto second = racer (secondUser, "second", "first");
    ASSERT_TRUE (first->wasStarted() && second->wasStarted());
    for (auto* user : { first.get(), second.get() })
        std::cout << expectChildPasses (*user).fromFirstOccurrenceOf ("refused: ", true, false).upToFirstOccurrenceOf ("\n", false, false)
                  << std::endl;
    for (int round = 0; round < rounds; ++round)
    {
        const auto folder = shared.getChildFile (juce::String (round));
        struct stat info {};
        ASSERT_EQ (::lstat (folder.getChildFile (PresetFolderLock::lockFileName).getFullPathName().toRawUTF8(), &info), 0) << round;
        EXPECT_EQ (info.st_mode & 07777, 0666u) << round;
        EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "") << round;
    }

    // A narrow lock file of the first user's own.
    const auto folder = shared.getChildFile ("narrow");
    makeSharedFolder (folder);
    const auto lockPath = folder.getChildFile (PresetFolderLock::lockFileName).getFullPathName();
    const int fd = ::open (lockPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::fchown (fd, firstUser, firstUser), 0);
    ASSERT_EQ (::fchmod (fd, 0600), 0);
    ::close (fd);
    struct stat before {};
    ASSERT_EQ (::lstat (lockPath.toRawUTF8(), &before), 0);

    const auto stepAs = [&] (int user)
    {
        ChildTestRun step ("one step", { { folderVariable, folder.getFullPathName() } }, asUser (user));
        const auto output = expectChildPasses (step);
        return output.contains ("outcome: ") ? output.fromFirstOccurrenceOf ("outcome: ", false, false).getIntValue() : -1;
    };
    EXPECT_EQ (stepAs (secondUser), (int) PresetFolderLock::Outcome::unusable); // may not even open it
    EXPECT_EQ (stepAs (firstUser), (int) PresetFolderLock::Outcome::held);
    struct stat after {};
    ASSERT_EQ (::lstat (lockPath.toRawUTF8(), &after), 0);
    EXPECT_EQ (after.st_mode & 07777, 0666u);
    EXPECT_EQ (after.st_ino, before.st_ino); // widened, not replaced
    EXPECT_EQ (after.st_uid, (uid_t) firstUser);
    EXPECT_EQ (stepAs (secondUser), (int) PresetFolderLock::Outcome::held);
}

// Where hard links to others' files are allowed, anyone who can write the folder can give a
// private file of the user's a second name at the lock's path. Widening that name would hand the
// file to everyone: only an empty file with no other name is widened, as the narrow lock file an
// older version left. Every other file is locked on as it stands, its mode and bytes unchanged.
TEST (PresetFolderLock, OnlyAnEmptyLockFileWithNoOtherNameIsWidened)
{
    struct Case
    {
        const char* title;
        const char* content;
        bool secondName; // a hard link to a file elsewhere, rather than the file's only name
        mode_t modeAfter;
    };
    const Case cases[] {
        { "a private file with a second name at the lock's path", "the user's private words", true, 0600 },
        { "an empty private file with a second name", "", true, 0600 },
        { "a file with content and no other name", "not a lock file of ours", false, 0600 },
        { "an empty narrow lock file, as an older version left it", "", false, 0666 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ScopedTempFolder temp;
        const auto folder = temp.getFolder().getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
        const auto privateFile = temp.getFolder().getChildFile ("private");
        const auto lockPath = folder.getChildFile (PresetFolderLock::lockFileName).getFullPathName();
        const int fd = ::open (privateFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE (fd, 0);
        const auto length = (ssize_t) std::strlen (c.content);
        ASSERT_EQ (::write (fd, c.content, (size_t) length), length);
        ASSERT_EQ (::fchmod (fd, 0600), 0);
        ::close (fd);
        if (c.secondName)
            ASSERT_EQ (::link (privateFile.getFullPathName().toRawUTF8(), lockPath.toRawUTF8()), 0);
        else
            ASSERT_EQ (::rename (privateFile.getFullPathName().toRawUTF8(), lockPath.toRawUTF8()), 0);

        EXPECT_TRUE (PresetFolderLock (folder, 0).isHeld());

        struct stat after {};
        ASSERT_EQ (::lstat (lockPath.toRawUTF8(), &after), 0);
        EXPECT_EQ (after.st_mode & 07777, c.modeAfter);
        EXPECT_EQ (after.st_nlink, c.secondName ? 2u : 1u);
        EXPECT_EQ (juce::File (lockPath).loadFileAsString(), c.content);
    }
}
