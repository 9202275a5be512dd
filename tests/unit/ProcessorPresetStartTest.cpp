/*
 * Checks what a new processor does at start with its preset store under a temporary documents
 * root: it creates the Default preset file if none exists, restores it, and fills both A/B slots
 * with its bytes. Each test builds a processor and compares its presetFolder, presetFiles, slots
 * and saved state against the bytes on disk, using the helpers from PresetTestSupport.h. Other
 * tests cover a Default edited on disk, a store that cannot be used, and instances starting while
 * another instance saves presets.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "core/PluginProcessor.h"

#include <atomic>
#include <thread>

using namespace k746test;

namespace
{
// The folder under the documents root where the processor keeps its presets; tests compare
// p.presetFolder against it.
juce::File presetFolderIn (const TempDocumentsRoot& root)
{
    return root.getFolder().getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets");
}

// Reads the plain value straight from the tree's atomic, with no conversion to or from 0..1.
float rawValue (const PluginProcessor& p, const juce::String& id)
{
    return p.parameterTree.getRawParameterValue (id)->load();
}

// Counts the direct children with the given tag, such as the 58 PARAM entries of the Default.
int countChildren (const juce::XmlElement& state, const juce::String& tag)
{
    int n = 0;
    for (auto* child : state.getChildWithTagNameIterator (tag))
        n += child != nullptr ? 1 : 0;
    return n;
}

// Serialises the processor's current state, the way a host saves it.
juce::MemoryBlock stateOf (PluginProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}
} // namespace

TEST (ProcessorPresetStart, FirstInstanceCreatesTheDefaultAndStartsFromIt)
{
    TempDocumentsRoot root;
    const auto folder = presetFolderIn (root);
    const auto defaultFile = folder.getChildFile ("Default.K746Preset");

    PluginProcessor p;

    EXPECT_EQ (p.presetFolder, folder);
    EXPECT_EQ (fileNames (p.presetFiles).joinIntoString ("|"), "Default.K746Preset");
    EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "Default.K746Preset");

    const auto defaultState = readState (defaultFile);
    ASSERT_NE (defaultState, nullptr);
    EXPECT_EQ (defaultState->getTagName(), "K746");
    // The Default holds one preset name setting, "Default", and no preset index setting.
    EXPECT_EQ (countChildren (*defaultState, "PARAM"), 58);
    EXPECT_EQ (settingValues (*defaultState, "tb_k746_presetname"), std::vector<juce::String> { "Default" });
    EXPECT_TRUE (settingValues (*defaultState, "tb_k746_presetindex").empty());

    // The instance runs the restored Default: its name setting is live and both slots hold it.
    EXPECT_EQ (p.getExtraValue (Ids::presetName, Ids::extraType).toString(), "Default");
    // Slot 0 is active. Both slots and the current state match the file byte for byte, so
    // restoring the Default and saving it again reproduces the same bytes.
    EXPECT_EQ (p.abActiveSlot, 0);
    EXPECT_TRUE (p.abStateA == readBytes (defaultFile));
    EXPECT_TRUE (p.abStateB == readBytes (defaultFile));
    EXPECT_TRUE (stateOf (p) == readBytes (defaultFile));
}

TEST (ProcessorPresetStart, NewInstancesStartFromTheDefaultFileAsItIsNow)
{
    TempDocumentsRoot root;
    const auto defaultFile = presetFolderIn (root).getChildFile ("Default.K746Preset");
    {
        PluginProcessor first;
    }

    // The Default is edited on disk (regen 6.5, mix 42) after the first instance has written it,
    // so the next instance has to read it again.
    auto state = readState (defaultFile);
    ASSERT_NE (state, nullptr);
    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == ParamIds::regen)
            param->setAttribute ("value", 6.5);
        if (param->getStringAttribute ("id") == ParamIds::mix)
            param->setAttribute ("value", 42.0);
    }
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*state, changed);
    ASSERT_TRUE (defaultFile.replaceWithData (changed.getData(), changed.getSize()));

    PluginProcessor p;

    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 6.5f);
    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::mix), 42.0f);
    EXPECT_FLOAT_EQ (p.getMirror (Param::regen), 6.5f);
    EXPECT_FLOAT_EQ (p.getMirror (Param::mix), 42.0f);
    EXPECT_TRUE (p.abStateA == changed);
    EXPECT_TRUE (p.abStateB == changed);
    // The restored state already matches the file, so the processor leaves it as written here.
    EXPECT_TRUE (readBytes (defaultFile) == changed); // already in step: not rewritten
}

TEST (ProcessorPresetStart, WithoutAUsableStoreTheInstanceKeepsTheLayoutDefaults)
{
    struct StoreCase
    {
        const char* title;
        bool documentsRoot;
        bool folderIsAFile;
    };
    // Case one has no documents root. In case two a plain file sits at the preset folder's path,
    // so the folder cannot be created.
    const std::vector<StoreCase> cases {
        { "no documents root", false, false },
        { "the preset folder cannot be created", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        TempDocumentsRoot root;
        // Kept in an optional so the override applies only to its case and ends with that loop
        // pass.
        std::optional<ScopedNoDocumentsRoot> noRoot;
        if (! c.documentsRoot)
            noRoot.emplace();
        if (c.folderIsAFile)
        {
            presetFolderIn (root).getParentDirectory().createDirectory();
            writeBytes (presetFolderIn (root), juce::MemoryBlock ("x", 1));
        }

        PluginProcessor p;

        // With a root, the folder is still reported and presetFiles holds one entry even though
        // nothing was written; without a root, presetFolder is an empty File.
        EXPECT_EQ (p.presetFolder, c.documentsRoot ? presetFolderIn (root) : juce::File());
        EXPECT_EQ (p.presetFiles.size(), c.documentsRoot ? 1 : 0);
        EXPECT_TRUE (p.abStateA.isEmpty());
        EXPECT_TRUE (p.abStateB.isEmpty());
        EXPECT_EQ (p.getExtraValue (Ids::presetName, Ids::extraType).toString(), Ids::invalidTree);
        EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 0.31f);
        // Nothing was written anywhere under the root.
        EXPECT_EQ (folderContents (root.getFolder()).joinIntoString ("|"), c.folderIsAFile ? "Tavrin Brennic" : "");
    }
}

// Two instances start again and again on one folder while a third saves presets the way the
// preset bar does (each file already holding its own name and index): every save survives.
TEST (ProcessorPresetStart, InstancesStartingWhileAnotherSavesLoseNothing)
{
    TempDocumentsRoot root;
    const auto folder = presetFolderIn (root);

    PluginProcessor saver; // creates the Default; the saved presets sort after it
    // A large setting makes each save take long enough that starting instances often meet the
    // save's temporary file.
    saver.setExtraValue (juce::String::repeatedString ("0123456789", 20000), "test_padding", Ids::extraType);

    // 4 presets with 80 saves each make 320 file replacements. lastSaves keeps the newest bytes of
    // each preset so the final files can be checked.
    constexpr int savedPresets = 4, savesPerPreset = 80;
    std::vector<juce::MemoryBlock> lastSaves (savedPresets);
    std::atomic<bool> saving { true };
    std::atomic<int> failedSaves { 0 }, starts { 0 };

    std::thread saverThread ([&]
    {
        for (int p = 0; p < savedPresets; ++p)
        {
            const auto name = "Z" + juce::String (p);
            saver.setExtraValue (name, Ids::presetName, Ids::extraType);
            // Name and index are set before that preset's saves, so every saved file carries them.
            saver.setExtraValue (juce::String (p + 1) + ".0", Ids::presetIndex, Ids::extraType);
            for (int version = 0; version < savesPerPreset; ++version)
            {
                auto* regen = saver.parameterTree.getParameter (ParamIds::regen);
                // Regen steps 0.0, 0.1, … 7.9, so every save of a preset differs from the one
                // before.
                regen->setValueNotifyingHost (regen->convertTo0to1 ((float) version / 10.0f));
                lastSaves[(size_t) p] = stateOf (saver);
                if (! folder.getChildFile (name + ".K746Preset").replaceWithData (lastSaves[(size_t) p].getData(),
                                                                                 lastSaves[(size_t) p].getSize()))
                    ++failedSaves;
            }
        }
        saving = false;
    });

    const auto starter = [&]
    {
        // Each construction scans the folder and may meet a save in progress; starters run until
        // the saver ends.
        while (saving)
        {
            PluginProcessor instance;
            ++starts;
        }
    };
    std::thread first (starter), second (starter);
    saverThread.join();
    first.join();
    second.join();

    // More than two starts shows that construction overlapped the saves.
    EXPECT_GT (starts.load(), 2);
    EXPECT_EQ (failedSaves.load(), 0);
    // Each file holds exactly its last save, so no starting instance rewrote or removed it.
    for (int p = 0; p < savedPresets; ++p)
        EXPECT_TRUE (readBytes (folder.getChildFile ("Z" + juce::String (p) + ".K746Preset")) == lastSaves[(size_t) p]) << p;
    // No temporary files are left, and no extra presets were created.
    EXPECT_EQ (folderContents (folder).joinIntoString ("|"),
               "Default.K746Preset|Z0.K746Preset|Z1.K746Preset|Z2.K746Preset|Z3.K746Preset");

    // A new instance lists all five presets, with Default first.
    PluginProcessor after;
    EXPECT_EQ (fileNames (after.presetFiles).joinIntoString ("|"),
               "Default.K746Preset|Z0.K746Preset|Z1.K746Preset|Z2.K746Preset|Z3.K746Preset");
}
