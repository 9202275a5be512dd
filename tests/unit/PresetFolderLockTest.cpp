#include "ChildProcessSupport.h"
#include "ControlTestSupport.h"
#include "PresetTestSupport.h"
#include "ProcessorTestSupport.h"

#include "gui/editor/PluginEditor.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"

#include <atomic>
#include <random>
#include <thread>

using namespace k746test;

namespace
{
constexpr const char* rootVariable = "K746_CHILD_DOCUMENTS_ROOT";
constexpr const char* stopVariable = "K746_CHILD_STOP_FILE";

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

// Another process holding the folder's lock (util-linux's flock), for as long as it lives.
struct LockHeldByAnotherProcess
{
    explicit LockHeldByAnotherProcess (const juce::File& folder)
    {
        // The shell opens the lock file, has flock lock that open file and becomes the sleep that
        // keeps it: killing the holder releases the lock.
        started = holder.start (juce::StringArray { "sh", "-c", "exec 9>>\"$0\" && flock -x 9 && exec sleep 30",
                                                    folder.getChildFile (PresetFolderLock::lockFileName).getFullPathName() });
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (started && ! PresetFolderLock (folder, 0).isBusy() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
    }
    ~LockHeldByAnotherProcess() { holder.kill(); }

    juce::ChildProcess holder;
    bool started = false;
};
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
    EXPECT_EQ (PresetFolderLock (folder.getChildFile ("missing"), 1000).getOutcome(), PresetFolderLock::Outcome::unavailable);
    EXPECT_FALSE (PresetFolderLock (folder.getChildFile ("missing"), 1000).isBusy());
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

    // Free again: the next start rewrites the stale index.
    PluginProcessor starting;
    EXPECT_EQ (settingValues (*readState (saving.file ("Alpha")), Ids::presetIndex), std::vector<juce::String> { "1.0" });
}

// One process saves a preset again and again while another starts instances and opens their
// preset bars in a loop, each of which re-reads and re-indexes the folder. Every save writes a
// stale index on purpose, so the other process always has the saved file to rewrite: without the
// folder's lock it rewrites some from copies read before the save, and the save is lost.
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

    SavingInstance saving (200000);
    const auto beta = saving.file ("Beta");
    const auto stop = saving.folder().getSiblingFile ("stop");
    ChildTestRun starter ("starter", { { rootVariable, saving.processor.documentsRoot.getFolder().getFullPathName() },
                                       { stopVariable, stop.getFullPathName() } });
    ASSERT_TRUE (starter.wasStarted());

    std::mt19937 random (7);
    constexpr int saves = 300;
    int reverted = 0;
    float saved = 0.0f;
    for (int i = 0; i < saves; ++i)
    {
        saving.processor->setExtraValue ("99.0", Ids::presetIndex, Ids::extraType); // stale on purpose
        saving.processor.set (ParamIds::regen, (float) (i % 90) / 10.0f);
        saved = saving.processor->parameterTree.getRawParameterValue (ParamIds::regen)->load(); // as the parameter rounds it
        clickMomentary (saving.bar->saveButton);
        juce::Thread::sleep ((int) (random() % 4));
        reverted += regenIn (beta) != saved ? 1 : 0;
    }
    stop.create();
    const auto output = starter.finish();

    EXPECT_EQ (starter.getExitCode(), 0) << output;
    EXPECT_TRUE (output.contains ("starts and listings: ")) << output;
    EXPECT_EQ (reverted, 0) << "of " << saves << " saves";
    EXPECT_TRUE (saving.errors.isEmpty()) << saving.errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (regenIn (beta), saved);
    std::cout << output.fromFirstOccurrenceOf ("starts and listings: ", true, false).upToFirstOccurrenceOf ("\n", false, false)
              << " beside " << saves << " saves" << std::endl;
}
