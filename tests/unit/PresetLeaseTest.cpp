#include "ControlTestSupport.h"
#include "PresetTestSupport.h"
#include "ProcessorTestSupport.h"

#include "presets/PresetFolderLock.h"
#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

using namespace k746test;

namespace
{
void sleepMicroseconds (long microseconds)
{
    timespec pause { microseconds / 1000000, (microseconds % 1000000) * 1000 };
    while (::nanosleep (&pause, &pause) != 0 && errno == EINTR)
        continue;
}

// Another process holding a kernel lease on a file, as a file server that grants oplocks or
// delegations holds one: it lets go the given time after the kernel starts each break, and takes a
// lease again once the breaking open went through and was closed, as such a server grants a new
// oplock at its client's next open (or after a while, when nobody came). A negative time: it never
// lets go, and the kernel would end the lease only after its break time (45 s by default), far
// beyond every wait here. A read lease is broken by opening the file for writing, a write lease by
// any open. Forked, the child makes only system calls until it is killed.
class LeaseHeldByAnotherProcess
{
public:
    LeaseHeldByAnotherProcess (const juce::File& file, int leaseType, int releaseAfterMs)
    {
        const std::string path = file.getFullPathName().toStdString();
        int report[2];
        if (::pipe2 (report, O_CLOEXEC) != 0)
            return;
        child = ::fork();
        if (child == 0)
        {
            ::close (report[0]);
            holdLease (path.c_str(), leaseType, releaseAfterMs, report[1]);
            ::_exit (1);
        }
        ::close (report[1]);
        reports = report[0];
        if (child > 0)
            holdsLease (5000);
    }

    ~LeaseHeldByAnotherProcess()
    {
        if (child > 0)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }
        if (reports >= 0)
            ::close (reports);
    }

    // Whether the holder has a lease now, taken anew after the last break, waiting at most the
    // given time for it.
    bool holdsLease (int timeoutMs = 2000)
    {
        takeReports();
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (lastReport != 'T' && juce::Time::getMillisecondCounter() < giveUpAt)
            if (const char report = nextReport ((int) (giveUpAt - juce::Time::getMillisecondCounter())))
                record (report);
        return lastReport == 'T';
    }

    // How many breaks the holder has seen start so far.
    int breaks()
    {
        takeReports();
        return breaksSeen;
    }

private:
    // The holder's loop. It polls the lease's state rather than wait for the kernel's signal,
    // which it ignores: once a break has started, F_GETLEASE gives the type the break aims at.
    static void holdLease (const char* path, int leaseType, int releaseAfterMs, int report)
    {
        ::signal (SIGIO, SIG_IGN);
        const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
        const int opens = ::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK);
        if (fd < 0 || opens < 0 || ::inotify_add_watch (opens, path, IN_OPEN) < 0)
            return;
        for (;;)
        {
            while (::fcntl (fd, F_SETLEASE, leaseType) != 0) // while another open is still open
                sleepMicroseconds (100);
            (void) ::write (report, "T", 1);
            while (::fcntl (fd, F_GETLEASE) == leaseType)
                sleepMicroseconds (100);
            (void) ::write (report, "B", 1);
            if (releaseAfterMs < 0)
                for (;;)
                    ::pause();
            sleepMicroseconds (releaseAfterMs * 1000L);
            char events[4096];
            while (::read (opens, events, sizeof (events)) > 0) // opens so far are not the breaker's
                continue;
            ::fcntl (fd, F_SETLEASE, F_UNLCK);
            pollfd opened { opens, POLLIN, 0 };
            (void) ::poll (&opened, 1, 250);
            while (::read (opens, events, sizeof (events)) > 0)
                continue;
        }
    }

    void record (char report)
    {
        lastReport = report;
        breaksSeen += report == 'B' ? 1 : 0;
    }

    void takeReports()
    {
        while (const char report = nextReport (0))
            record (report);
    }

    // The holder's next report, waiting at most the given time; 0 when there is none.
    char nextReport (int timeoutMs)
    {
        pollfd waiting { reports, POLLIN, 0 };
        char report = 0;
        if (::poll (&waiting, 1, timeoutMs) == 1 && ::read (reports, &report, 1) == 1)
            return report;
        return 0;
    }

    pid_t child = -1;
    int reports = -1;
    char lastReport = 0;
    int breaksSeen = 0;
};

// Whether this machine grants leases at all (fs.leases-enable).
bool leasesAreEnabled()
{
    return juce::File ("/proc/sys/fs/leases-enable").loadFileAsString().trim() != "0";
}

double millisecondsSince (double startedAt)
{
    return juce::Time::getMillisecondCounterHiRes() - startedAt;
}

// A processor on a fresh documents root whose folder holds Default, Alpha (regen 1) and Beta
// (regen 2), all indexed by the start, and a preset bar over it that reports into a list.
struct LeaseFixture
{
    LeaseFixture()
    {
        for (auto [name, regen] : { std::pair<const char*, float> { "Alpha", 1.0f }, { "Beta", 2.0f } })
        {
            processor.set (ParamIds::regen, regen);
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            writeBytes (file (name), state);
        }
        bar = std::make_unique<PresetManagerGui> (*processor); // its listing indexes the new files
        bar->reportError = [this] (const juce::String& title, const juce::String& message) { errors.add (title + ": " + message); };
        bar->presetBoxLAF.presetPopupShown = true;
        runMessageLoop();
    }

    juce::File folder() { return processor->presetFolder; }
    juce::File file (const char* name) { return folder().getChildFile (juce::String (name) + Ids::presetExtension); }
    float regen() { return processor->getMirror (Param::regen); }

    ProcessorFixture processor;
    std::unique_ptr<PresetManagerGui> bar;
    juce::StringArray errors;
};
} // namespace

// A read lease on the lock file holds up opening it for writing only until its holder lets go. A
// lock step waits for that within its own bound, and at the bound reports the folder busy, never
// its lock file unusable: it is held by someone, not damaged.
TEST (PresetLeases, ALockStepWaitsForALeaseOnTheLockFileWithinItsBound)
{
    if (! leasesAreEnabled())
        GTEST_SKIP() << "this machine grants no leases (fs.leases-enable is 0)";
    struct Case
    {
        int releaseAfterMs;
        int waitMs;
        int steps;
        PresetFolderLock::Outcome outcome;
    };
    const Case cases[] {
        { 1, PresetFolderLock::startWaitMs, 10, PresetFolderLock::Outcome::held },
        { 300, PresetFolderLock::saveWaitMs, 2, PresetFolderLock::Outcome::held },
        { 300, 100, 2, PresetFolderLock::Outcome::busy },
        { -1, PresetFolderLock::startWaitMs, 2, PresetFolderLock::Outcome::busy },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.releaseAfterMs) + " ms to let go, " + juce::String (c.waitMs) + " ms to wait");
        ScopedTempFolder temp;
        const auto folder = temp.getFolder();
        ASSERT_TRUE (PresetFolderLock (folder, 0).isHeld()); // makes the lock file
        LeaseHeldByAnotherProcess holder (folder.getChildFile (PresetFolderLock::lockFileName), F_RDLCK, c.releaseAfterMs);
        ASSERT_TRUE (holder.holdsLease());

        int asExpected = 0;
        juce::String other;
        for (int step = 0; step < c.steps; ++step)
        {
            if (c.releaseAfterMs >= 0)
                ASSERT_TRUE (holder.holdsLease()) << step; // every step meets a lease
            const auto startedAt = juce::Time::getMillisecondCounterHiRes();
            const PresetFolderLock lock (folder, c.waitMs);
            const auto waited = millisecondsSince (startedAt);
            asExpected += lock.getOutcome() == c.outcome ? 1 : 0;
            if (lock.getOutcome() != c.outcome && other.isEmpty())
                other = juce::String ((int) lock.getOutcome()) + " " + lock.getProblem();
            EXPECT_LT (waited, c.waitMs + 250.0) << step;
            if (c.outcome == PresetFolderLock::Outcome::busy)
                EXPECT_GE (waited, c.waitMs - 5.0) << step;
        }
        EXPECT_EQ (asExpected, c.steps) << other;
        if (c.releaseAfterMs >= 0)
            EXPECT_GE (holder.breaks(), c.steps);
        else
            EXPECT_EQ (holder.breaks(), 1);
        std::cout << c.releaseAfterMs << " ms holder, " << c.waitMs << " ms wait: " << asExpected << " of " << c.steps
                  << " steps as expected" << std::endl;
    }
}

// Save As under such a lease writes the preset, re-indexes the folder and selects the new preset,
// as it does with no lease at all.
TEST (PresetLeases, SaveAsWaitsForALeaseOnTheLockFile)
{
    if (! leasesAreEnabled())
        GTEST_SKIP() << "this machine grants no leases (fs.leases-enable is 0)";
    LeaseFixture f;
    LeaseHeldByAnotherProcess holder (f.folder().getChildFile (PresetFolderLock::lockFileName), F_RDLCK, 1);
    f.processor.set (ParamIds::regen, 6.0f);
    constexpr int saves = 5;
    for (int i = 0; i < saves; ++i)
    {
        ASSERT_TRUE (holder.holdsLease()) << i;
        f.bar->handleSaveAsResult (f.folder().getChildFile ("Gamma " + juce::String (i)));
    }

    EXPECT_EQ (f.errors.joinIntoString ("\n"), "");
    EXPECT_GE (holder.breaks(), saves);
    for (int i = 0; i < saves; ++i)
        EXPECT_FLOAT_EQ (regenIn (f.folder().getChildFile ("Gamma " + juce::String (i) + Ids::presetExtension)), 6.0f) << i;
    EXPECT_EQ (f.bar->presetBox.getText(), "Gamma 4");
}

// A write lease on a preset holds up opening it for reading. The read waits for the holder to let
// go, a bounded time; a holder that keeps it past that bound leaves the read failed, and the file
// as it was. A FIFO in a preset's place is still refused at once.
TEST (PresetLeases, APresetReadWaitsForALeaseForABoundedTime)
{
    if (! leasesAreEnabled())
        GTEST_SKIP() << "this machine grants no leases (fs.leases-enable is 0)";
    struct Case
    {
        int releaseAfterMs;
        bool read;
        double leastMs, mostMs; // how long the read takes
    };
    const Case cases[] {
        { 1, true, 0.0, 200.0 },
        { 300, true, 290.0, 800.0 },
        { -1, false, wholeFileLeaseWaitMs - 5.0, wholeFileLeaseWaitMs + 500.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.releaseAfterMs) + " ms to let go");
        ScopedTempFolder temp;
        const auto preset = temp.getFolder().getChildFile ("Lead.K746Preset");
        const auto stored = blobFromXmlText (R"(<K746><PARAM id="regen" value="3.0"/></K746>)");
        writeBytes (preset, stored);
        LeaseHeldByAnotherProcess holder (preset, F_WRLCK, c.releaseAfterMs);
        ASSERT_TRUE (holder.holdsLease());

        juce::MemoryBlock bytes;
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        const auto result = readWholeFileWithReason (preset, bytes);
        const auto took = millisecondsSince (startedAt);

        EXPECT_EQ (result, c.read ? WholeFileRead::done : WholeFileRead::failed);
        EXPECT_TRUE (c.read ? bytes == stored : bytes.isEmpty());
        EXPECT_GE (took, c.leastMs);
        EXPECT_LT (took, c.mostMs);
        EXPECT_GE (holder.breaks(), 1);
    }

    ScopedTempFolder temp;
    const auto pipe = temp.getFolder().getChildFile ("Pipe.K746Preset");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    juce::MemoryBlock bytes;
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (readWholeFileWithReason (pipe, bytes), WholeFileRead::failed);
    EXPECT_LT (millisecondsSince (startedAt), 100.0);
}

// Choosing a preset under a lease whose holder lets go at once loads it, every time.
TEST (PresetLeases, ChoosingAPresetUnderALeaseLoadsIt)
{
    if (! leasesAreEnabled())
        GTEST_SKIP() << "this machine grants no leases (fs.leases-enable is 0)";
    LeaseFixture f;
    LeaseHeldByAnotherProcess holder (f.file ("Alpha"), F_WRLCK, 1);
    constexpr int loads = 5;
    int loaded = 0;
    for (int i = 0; i < loads; ++i)
    {
        f.bar->presetBox.setSelectedId (3, juce::sendNotificationSync); // Beta, no lease
        ASSERT_TRUE (holder.holdsLease()) << i;
        f.bar->presetBox.setSelectedId (2, juce::sendNotificationSync); // Alpha, under the lease
        loaded += f.regen() == 1.0f ? 1 : 0;
    }
    EXPECT_EQ (loaded, loads);
    EXPECT_GE (holder.breaks(), loads);
    EXPECT_EQ (f.errors.joinIntoString ("\n"), "");
    std::cout << "loaded " << loaded << " of " << loads << " choices" << std::endl;
}
