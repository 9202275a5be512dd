#include "ControlTestSupport.h"
#include "PresetTestSupport.h"
#include "ProcessorTestSupport.h"

#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"

using namespace k746test;

namespace
{
// A processor on a temporary preset folder holding Default, Alpha (regen 1) and Beta (regen 2),
// and a preset bar at its design size.
struct BarFixture
{
    BarFixture()
    {
        const auto folder = processor->presetFolder;
        for (auto [name, regen] : { std::pair<const char*, float> { "Alpha", 1.0f }, { "Beta", 2.0f } })
        {
            processor.set (ParamIds::regen, regen);
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            folder.getChildFile (juce::String (name) + Ids::presetExtension).replaceWithData (state.getData(), state.getSize());
        }
        processor.set (ParamIds::regen, 5.0f);
        bar = std::make_unique<PresetManagerGui> (*processor);
        bar->setSize (450, 38);
        bar->reportError = [this] (const juce::String& title, const juce::String&) { errors.add (title); };
        runMessageLoop();
    }

    juce::File file (const char* name) { return processor->presetFolder.getChildFile (juce::String (name) + Ids::presetExtension); }
    float regen() { return processor->getMirror (Param::regen); }

    void click (juce::Button& button) { clickMomentary (button); }

    ProcessorFixture processor;
    std::unique_ptr<PresetManagerGui> bar;
    juce::StringArray errors;
};
} // namespace

TEST (PresetBar, LaysOutItsButtonsOnTheDesignCanvas)
{
    BarFixture f;
    EXPECT_EQ (f.bar->saveButton.getBounds(), juce::Rectangle<int> (0, 0, 70, 38));
    EXPECT_EQ (f.bar->previousButton.getBounds(), juce::Rectangle<int> (76, 0, 22, 38));
    EXPECT_EQ (f.bar->presetBox.getBounds(), juce::Rectangle<int> (100, 0, 250, 38));
    EXPECT_EQ (f.bar->nextButton.getBounds(), juce::Rectangle<int> (353, 0, 22, 38));
    EXPECT_EQ (f.bar->saveAsButton.getBounds(), juce::Rectangle<int> (380, 0, 70, 38));
    f.bar->setSize (900, 76);
    EXPECT_EQ (f.bar->presetBox.getBounds(), juce::Rectangle<int> (200, 0, 500, 76));
    EXPECT_EQ (f.bar->dotArea().getWidth(), 18.0f);
}

TEST (PresetBar, ASelectionAppliesOnlyOnceTheListWasOpened)
{
    BarFixture f;
    ASSERT_EQ (f.bar->presetBox.getNumItems(), 3);
    EXPECT_EQ (f.bar->presetBox.getItemText (1), "Alpha");

    f.bar->presetBox.setSelectedId (3, juce::sendNotificationSync); // Beta, list never opened
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::presetIndex, Ids::extraType), 2);
    EXPECT_FLOAT_EQ (f.regen(), 5.0f);
    EXPECT_EQ (f.bar->presetActionDone, 0);

    f.bar->presetBoxLAF.presetPopupShown = true; // as drawing the opened list does
    f.bar->presetBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.regen(), 1.0f);
    EXPECT_EQ (f.bar->presetActionDone, 1);
    EXPECT_FALSE (f.processor->isTimerRunning (0)); // modified marker not tracked while loading
    EXPECT_TRUE (f.bar->isTimerRunning (PresetManagerGui::trackingTimer));
    f.bar->timerCallback (PresetManagerGui::trackingTimer);
    EXPECT_TRUE (f.processor->isTimerRunning (0));

    // Choosing the selected item again re-applies it.
    f.processor.set (ParamIds::regen, 9.0f);
    f.bar->comboBoxChanged (&f.bar->presetBox);
    EXPECT_FLOAT_EQ (f.regen(), 1.0f);
}

TEST (PresetBar, PreviousAndNextStopAtTheEndsAndApplyAtOnce)
{
    BarFixture f;
    f.bar->presetBox.setSelectedId (0, juce::dontSendNotification);
    f.click (f.bar->nextButton); // nothing selected: the first item, the Default preset
    EXPECT_EQ (f.bar->presetBox.getSelectedId(), 1);
    EXPECT_TRUE (f.bar->presetBoxLAF.presetPopupShown);

    f.click (f.bar->nextButton);
    EXPECT_FLOAT_EQ (f.regen(), 1.0f);
    f.click (f.bar->nextButton);
    EXPECT_FLOAT_EQ (f.regen(), 2.0f);
    f.click (f.bar->nextButton); // the last item: nothing
    EXPECT_EQ (f.bar->presetBox.getSelectedId(), 3);
    f.click (f.bar->previousButton);
    EXPECT_FLOAT_EQ (f.regen(), 1.0f);
    runMessageLoop(); // the asynchronous notification applies it once more
    EXPECT_EQ (f.bar->presetBox.getSelectedId(), 2);

    f.bar->presetBox.setSelectedId (1, juce::dontSendNotification);
    f.click (f.bar->previousButton); // the first item: nothing
    EXPECT_EQ (f.bar->presetBox.getSelectedId(), 1);
}

TEST (PresetBar, SaveWritesOnlyTheSelectedPresetEvenWhenTheFolderChanged)
{
    BarFixture f;
    f.bar->presetBoxLAF.presetPopupShown = true;
    f.bar->presetBox.setSelectedId (2, juce::sendNotificationSync); // Alpha

    // Another instance adds a preset that sorts before Alpha after the list was filled.
    juce::MemoryBlock other;
    f.file ("Beta").loadFileAsData (other);
    f.file ("Aardvark").replaceWithData (other.getData(), other.getSize());
    juce::MemoryBlock betaBefore, aardvarkBefore;
    f.file ("Beta").loadFileAsData (betaBefore);
    f.file ("Aardvark").loadFileAsData (aardvarkBefore);

    f.processor.set (ParamIds::regen, 7.0f);
    f.processor->setExtraValue (1, Ids::redDotState, Ids::extraType);
    f.click (f.bar->saveButton);

    EXPECT_FLOAT_EQ (regenIn (f.file ("Alpha")), 7.0f);
    juce::MemoryBlock betaAfter, aardvarkAfter;
    f.file ("Beta").loadFileAsData (betaAfter);
    f.file ("Aardvark").loadFileAsData (aardvarkAfter);
    EXPECT_EQ (betaAfter, betaBefore);
    EXPECT_EQ (aardvarkAfter, aardvarkBefore);
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::redDotState, Ids::extraType), 0);
    EXPECT_EQ (f.bar->presetActionDone, 1);
    EXPECT_TRUE (f.errors.isEmpty());
}

TEST (PresetBar, AFailedWriteIsReportedAndKeepsTheMarkerAndName)
{
    BarFixture f;
    f.bar->presetBoxLAF.presetPopupShown = true;
    f.bar->presetBox.setSelectedId (2, juce::sendNotificationSync);
    f.bar->writePresetFile = [] (const juce::File&, const juce::MemoryBlock&) { return false; };
    f.processor->setExtraValue (1, Ids::redDotState, Ids::extraType);
    const auto nameBefore = f.bar->getPresetName();

    f.click (f.bar->saveButton);
    ASSERT_EQ (f.errors.size(), 1);
    EXPECT_EQ (f.errors[0], "Error whilst saving");
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::redDotState, Ids::extraType), 1);

    f.bar->handleSaveAsResult (f.processor->presetFolder.getChildFile ("Gamma"));
    EXPECT_EQ (f.errors.size(), 2);
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::redDotState, Ids::extraType), 1);
    EXPECT_EQ (f.bar->getPresetName(), nameBefore);
    EXPECT_FALSE (f.file ("Gamma").exists());
}

TEST (PresetBar, SaveAsAddsTheExtensionListsAndSelectsTheNewPreset)
{
    BarFixture f;
    f.processor.set (ParamIds::regen, 3.0f);
    f.bar->saveAsTarget = [&] (const juce::File&, std::function<void (const juce::File&)> done)
    {
        done (f.processor->presetFolder.getChildFile ("Gamma"));
    };
    f.click (f.bar->saveAsButton);

    EXPECT_TRUE (f.file ("Gamma").existsAsFile());
    EXPECT_FALSE (f.processor->presetFolder.getChildFile ("Gamma").exists());
    EXPECT_EQ (f.bar->getPresetName(), "Gamma");
    EXPECT_TRUE (f.processor->hostNotifyPending.load());
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::presetIndex, Ids::extraType), 3);
    runMessageLoop();
    EXPECT_EQ (f.bar->presetBox.getText(), "Gamma");
    EXPECT_FLOAT_EQ (regenIn (f.file ("Gamma")), 3.0f);
}

TEST (PresetBar, SaveAsKeepsEveryDotOfTheChosenName)
{
    struct Case { const char* chosen; const char* file; const char* name; };
    const Case cases[] {
        { "Lead 1.5", "Lead 1.5.K746Preset", "Lead 1.5" },   // not "Lead 1", over another preset
        { "Pad.txt", "Pad.txt.K746Preset", "Pad.txt" },
        { "Delta.K746Preset", "Delta.K746Preset", "Delta" },
        { "Echo.k746preset", "Echo.K746Preset", "Echo" },     // the extension in another case is written as listed
        { "Fox.K746PRESET", "Fox.K746Preset", "Fox" },
    };
    for (const auto& c : cases)
    {
        BarFixture f;
        const auto folder = f.processor->presetFolder;
        f.bar->handleSaveAsResult (folder.getChildFile (c.chosen));
        EXPECT_TRUE (folder.getChildFile (c.file).existsAsFile()) << c.chosen;
        if (juce::String (c.chosen) != c.file)
            EXPECT_FALSE (folder.getChildFile (c.chosen).exists()) << c.chosen;
        EXPECT_EQ (f.bar->getPresetName(), c.name) << c.chosen;
        EXPECT_FALSE (f.file ("Lead 1").exists()) << c.chosen;
    }
}

// The longest names the file system holds are presets too: 81 three-byte characters and the
// extension make 254 bytes, which left no room for a temporary file named after the preset.
TEST (PresetBar, ANameAsLongAsTheFileSystemHoldsSavesListsAndReindexes)
{
    BarFixture f;
    const auto folder = f.processor->presetFolder;
    const auto name = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")), 81);
    const auto saved = folder.getChildFile (name + Ids::presetExtension);
    ASSERT_EQ (saved.getFileName().getNumBytesAsUTF8(), 254u);

    f.processor.set (ParamIds::regen, 7.0f);
    f.bar->handleSaveAsResult (folder.getChildFile (name));
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (f.errors.isEmpty()) << f.errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (regenIn (saved), 7.0f);
    EXPECT_EQ (f.bar->listedFiles.indexOf (saved), 3); // after Default, Alpha and Beta
    EXPECT_EQ (f.bar->getPresetName(), name);
    EXPECT_EQ (settingValues (*readState (saved), Ids::presetIndex), std::vector<juce::String> { "3.0" });

    // A preset that sorts first moves it up by one: it is rewritten with its new place.
    f.bar->handleSaveAsResult (folder.getChildFile ("Aardvark"));
    EXPECT_EQ (settingValues (*readState (saved), Ids::presetIndex), std::vector<juce::String> { "4.0" });
    EXPECT_EQ (settingValues (*readState (saved), Ids::presetName), std::vector<juce::String> { name });
    EXPECT_FLOAT_EQ (regenIn (saved), 7.0f);
    EXPECT_TRUE (f.errors.isEmpty()) << f.errors.joinIntoString ("\n");
    EXPECT_EQ (folderContents (folder).size(), 5); // no temporary file left
}

// The list never shows a hidden file, so a name that begins with a dot would be saved out of
// sight: refused with its reason, before anything is written.
TEST (PresetBar, SaveAsRefusesANameThatBeginsWithADot)
{
    for (const auto* chosen : { ".Lead", ".Lead.K746Preset", ".K746Preset" })
    {
        SCOPED_TRACE (chosen);
        BarFixture f;
        const auto folder = f.processor->presetFolder;
        juce::StringArray messages;
        f.bar->reportError = [&] (const juce::String& title, const juce::String& message) { messages.add (title + ": " + message); };
        const auto before = folderContents (folder);
        const auto nameBefore = f.bar->getPresetName();
        f.processor.set (ParamIds::regen, 6.0f);

        f.bar->handleSaveAsResult (folder.getChildFile (chosen));
        EXPECT_EQ (messages, juce::StringArray ("Error whilst saving: " + PresetManagerGui::hiddenNameMessage()));
        EXPECT_EQ (folderContents (folder), before);
        EXPECT_EQ (f.bar->getPresetName(), nameBefore);
    }
}

// The dialog confirmed "Alpha" or "Alpha.K746PRESET", neither of which exists; the preset either
// name means is Alpha.K746Preset, which does.
TEST (PresetBar, SaveAsAsksBeforeOverwritingThePresetItsNameMeans)
{
    for (const auto* chosen : { "Alpha", "Alpha.K746PRESET" })
    for (const bool overwrite : { false, true })
    {
        SCOPED_TRACE (juce::String (chosen) + (overwrite ? ", overwrite" : ", declined"));
        BarFixture f;
        juce::MemoryBlock before;
        f.file ("Alpha").loadFileAsData (before);
        juce::File asked;
        f.bar->confirmOverwrite = [&] (const juce::File& existing, std::function<void (bool)> answer)
        {
            asked = existing;
            answer (overwrite);
        };
        f.processor.set (ParamIds::regen, 6.0f);
        f.bar->handleSaveAsResult (f.processor->presetFolder.getChildFile (chosen));

        EXPECT_EQ (asked, f.file ("Alpha"));
        EXPECT_FLOAT_EQ (regenIn (f.file ("Alpha")), overwrite ? 6.0f : 1.0f);
        if (! overwrite)
        {
            juce::MemoryBlock after;
            f.file ("Alpha").loadFileAsData (after);
            EXPECT_EQ (after, before); // declined: nothing written
            EXPECT_NE (f.bar->getPresetName(), "Alpha");
        }
        EXPECT_FALSE (f.processor->presetFolder.getChildFile (chosen).exists());
        // One Alpha in the folder and in the list.
        EXPECT_EQ (folderContents (f.processor->presetFolder).joinIntoString ("|"),
                   "Alpha.K746Preset|Beta.K746Preset|Default.K746Preset");
        f.bar->refreshPresetList();
        EXPECT_EQ (f.bar->presetBox.getNumItems(), 3);
    }

    // A name the dialog itself confirmed is not asked about again.
    BarFixture f;
    bool askedAgain = false;
    f.bar->confirmOverwrite = [&] (const juce::File&, std::function<void (bool)>) { askedAgain = true; };
    f.bar->handleSaveAsResult (f.file ("Beta"));
    EXPECT_FALSE (askedAgain);
}

// Two instances on one preset folder: the other one's bar saves a preset that sorts first while
// this bar still shows its earlier list. Whatever this bar then selects, the index it stores is
// the place the folder gives that preset now, so the next opening selects the same preset.
TEST (PresetBar, TheStoredIndexFollowsPresetsAddedByAnotherInstance)
{
    for (const bool listOpened : { false, true })
    {
        BarFixture f;
        PluginProcessor otherInstance; // the same documents root, so the same preset folder
        PresetManagerGui otherBar (otherInstance);
        otherBar.handleSaveAsResult (f.processor->presetFolder.getChildFile ("Aardvark"));

        f.bar->presetBoxLAF.presetPopupShown = listOpened;
        f.bar->presetBox.setSelectedId (3, juce::sendNotificationSync); // Beta in Default, Alpha, Beta
        EXPECT_EQ ((int) f.processor->getExtraValue (Ids::presetIndex, Ids::extraType), 3) // Default, Aardvark, Alpha, Beta
            << (listOpened ? "applied" : "only selected");
        if (listOpened)
            EXPECT_FLOAT_EQ (f.regen(), 2.0f);

        f.bar.reset();
        PresetManagerGui reopened (*f.processor);
        EXPECT_EQ (reopened.presetBox.getItemText (reopened.presetBox.getSelectedItemIndex()), "Beta");
    }
}

TEST (PresetBar, SaveAsOutsideTheFolderDoesNotPickUpANamesake)
{
    BarFixture f;
    const juce::TemporaryFile elsewhere;
    const auto outside = elsewhere.getFile().getSiblingFile ("k746-outside-" + juce::Uuid().toString()).getChildFile ("Alpha" + Ids::presetExtension);
    outside.getParentDirectory().createDirectory();
    f.processor.set (ParamIds::regen, 8.0f);
    f.bar->handleSaveAsResult (outside);

    EXPECT_FLOAT_EQ (regenIn (outside), 8.0f);
    EXPECT_FLOAT_EQ (f.regen(), 8.0f); // not replaced by the folder's own Alpha (regen 1)
    EXPECT_FLOAT_EQ (regenIn (f.file ("Alpha")), 1.0f);
    outside.getParentDirectory().deleteRecursively();
}

TEST (PresetBar, TheDotShowsTheModifiedMarker)
{
    BarFixture f;
    f.processor->setExtraValue (1, Ids::redDotState, Ids::extraType);
    auto dot = [&] { return snapshot (*f.bar).getPixelAt (4, 4); };
    EXPECT_EQ (dot(), juce::Colour (0xffff0000));
    f.bar->clearModifiedMarker();
    EXPECT_NE (dot(), juce::Colour (0xffff0000));
    EXPECT_FALSE (f.processor->presetModified.load());
}
