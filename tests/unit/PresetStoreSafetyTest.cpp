/*
 * Tests that the preset store touches nothing without a documents root, removes only stale
 * temporary write files, rewrites a preset only when its stored index or name is wrong, writes the
 * Default whole or not at all, never turns a stored name into a path, and reads a preset whole
 * while another process replaces it. Each test seeds a temporary folder through the shared
 * helpers, runs one or more store steps (the construction or refresh pipeline, the listing,
 * ensureDefaultPreset or loadStartPreset), then checks the folder's contents, modification times
 * and returned lists. The last test also runs as a child process that plays the replacer.
 */
#include <gtest/gtest.h>

#include "ChildProcessSupport.h"
#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "platform/DurableFileWrite.h"
#include "presets/PresetStore.h"

#include <cstdio>

using namespace k746test;

namespace
{
// Wraps fixed XML as a state source. The lambda holds its own copy of the text, and each call
// replaces the caller's block with the blob encoded from it, so every pass sees the same state.
CurrentStateSource stateFromXml (const juce::String& xml)
{
    return [xml] (juce::MemoryBlock& block) { block = blobFromXmlText (xml); };
}

// A modification time the refresh step treats as stale. A file left at the time it was just
// written counts as possibly still being written by another instance, so it stays.
const juce::Time twoMinutesAgo() { return juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2.0); }
} // namespace

// With an empty root every step must return empty or false, without asking for the state and
// without touching the disk.
TEST (PresetStoreSafety, WithoutDocumentsRootNothingIsReadOrWritten)
{
    // An empty root gives an empty folder, not a path resolved against the filesystem root.
    EXPECT_EQ (presetstore::presetFolderUnder (juce::File()), juce::File());

    // Set only if the source is called. With no folder there is no Default to write, so the
    // pipeline must not ask for the current state.
    bool stateAsked = false;
    const auto list = runConstructionPipeline (juce::File(), [&] (juce::MemoryBlock& b)
    {
        stateAsked = true;
        b = blobFromXmlText ("<K746/>");
    });
    EXPECT_TRUE (list.isEmpty());
    EXPECT_FALSE (stateAsked);
    EXPECT_TRUE (listPresetFiles (juce::File()).isEmpty());
    EXPECT_TRUE (ensureDefaultPreset (juce::File(), stateFromXml ("<K746/>"), {}).isEmpty());

    // Resolving the folder against an empty root would have meant the filesystem root.
    EXPECT_FALSE (juce::File ("/Tavrin Brennic").exists());

    juce::MemoryBlock start;
    // An unreadable stored index counts as 0, but an empty list has no entry 0, so nothing loads.
    EXPECT_FALSE (loadStartPreset (list, juce::var ("Invalid Tree!!"), start));
}

// Temporary files of interrupted writes, in today's short form and in the form older versions
// left, are removed once stale, by a step that holds the folder's lock; the listing alone removes
// nothing.
TEST (PresetStoreSafety, OnlyStaleTemporaryWriteFilesAreRemoved)
{
    // One file per case: its name, whether its time is set back so it counts as stale, and whether
    // the refresh must delete it.
    struct HiddenCase
    {
        juce::String fileName;
        bool old;
        bool deleted;
    };
    // Names that go are hidden and end in exactly the preset extension. They also take one of two
    // forms: .temp_ followed by exactly sixteen hex digits, or .Name_temp followed by hex digits,
    // optionally with an underscore and a number. Besides that, they must be stale. A visible name
    // is an ordinary preset, whatever it looks like.
    const std::vector<HiddenCase> cases {
        { temporaryWriteName (juce::File ("/any/Lead.K746Preset"), 0x0123456789abcdefull), true, true }, // as a write names it
        { ".temp_fedcba9876543210.K746Preset", true, true },
        { ".temp_fedcba9876543210.K746Preset2", true, false }, // not the preset extension
        { ".temp_0123.K746Preset", true, false },              // not the length of the short form
        { ".temp_0123456789abcdeg.K746Preset", true, false },
        { ".temp_00000000000000ff.K746Preset", false, false }, // another instance may be writing it
        { ".Default_temp1a2b3c4d.K746Preset", true, true },
        { ".My Lead_tempffffffff.K746Preset", true, true },
        { ".my_temp_preset_temp0.K746Preset", true, true },
        { ".Default_temp9a_2.K746Preset", true, true },       // the write's name was taken
        { ".Default_temp1a2b3c4d.K746Preset2", true, false }, // not the preset extension
        { ".Lead_temp12ab.K746Preset", false, false },        // another instance may be writing it
        { ".hidden.K746Preset", true, false },
        { ".Lead_tempxyz.K746Preset", true, false },
        { ".Lead_temp.K746Preset", true, false },
        { ".Lead_temp12_x.K746Preset", true, false },
        { "Lead_temp12ab.K746Preset", true, false },          // not hidden: a preset of that name
        { "temp_fedcba9876543210.K746Preset", true, false },
    };

    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    // An ordinary Default sits beside the cases, so the listing always holds at least one real
    // preset.
    writeBytes (folder.getChildFile ("Default.K746Preset"), blobFromXmlText ("<K746/>"));
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.fileName);
        writeBytes (file, blobFromXmlText ("<K746/>"));
        if (c.old)
            file.setLastModificationTime (twoMinutesAgo());
    }

    // A snapshot taken before listing lets the next check show that listPresetFiles deletes
    // nothing on its own.
    const auto everything = folderContents (folder);
    const auto listed = fileNames (listPresetFiles (folder));
    EXPECT_EQ (folderContents (folder), everything);
    // Only this step removes stale temporaries, so the existence checks below reflect it and not
    // the listing.
    runRefreshPipeline (folder); // holds the lock

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        EXPECT_EQ (folder.getChildFile (c.fileName).exists(), ! c.deleted);
        // The listing shows exactly the visible files with the exact preset extension. A hidden
        // name never appears, deleted or not.
        const bool isPresetFile = c.fileName.endsWith (".K746Preset") && ! c.fileName.startsWithChar ('.');
        EXPECT_EQ (listed.contains (c.fileName), isPresetFile);
    }
    EXPECT_TRUE (listed.contains ("Default.K746Preset"));
    // Three visible presets: Default, Lead_temp12ab and temp_fedcba9876543210.
    EXPECT_EQ (listed.size(), 3);
}

// Only files whose stored index or name is wrong are rewritten. This is detected by setting every
// time far back and seeing which ones move.
TEST (PresetStoreSafety, FilesWhoseContentIsAlreadyRightAreNotRewritten)
{
    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    const auto settled = folder.getChildFile ("A.K746Preset");
    const auto stale = folder.getChildFile ("B.K746Preset");
    const auto junk = folder.getChildFile ("C.K746Preset");
    writeBytes (folder.getChildFile ("Default.K746Preset"),
                blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetname" value="Default"/></K746>)"));
    // A already holds its list position 1 and its name, while B holds index 7 where its position
    // will be 2. C does not decode. Default holds its name and no index child.
    writeBytes (settled, blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetindex" value="1.0"/><EXTRA id="tb_k746_presetname" value="A"/></K746>)"));
    writeBytes (stale, blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetindex" value="7.0"/><EXTRA id="tb_k746_presetname" value="B"/></K746>)"));
    writeBytes (junk, juce::MemoryBlock ("not xml at all", 14));

    // A fixed past time: any file the pipeline writes gets a fresh time and no longer matches.
    const auto longAgo = juce::Time (2001, 0, 1, 12, 0);
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        f.setLastModificationTime (longAgo);

    // The order is Default, A, B, C. Default has no index child to update, A is already right, and
    // C cannot be decoded, so only B is rewritten.
    runConstructionPipeline (folder, stateFromXml ("<K746/>"));

    EXPECT_EQ (folder.getChildFile ("Default.K746Preset").getLastModificationTime(), longAgo);
    EXPECT_EQ (settled.getLastModificationTime(), longAgo);
    EXPECT_EQ (junk.getLastModificationTime(), longAgo);
    EXPECT_NE (stale.getLastModificationTime(), longAgo);
    // B's index child now holds its position, written with one decimal.
    EXPECT_EQ (settingValues (*readState (stale), "tb_k746_presetindex"), std::vector<juce::String> { "2.0" });

    // A second full pass finds nothing to change at all.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        f.setLastModificationTime (longAgo);
    // A second pass finds B at 2.0 already, so every time stays at the past value.
    runConstructionPipeline (folder, stateFromXml ("<K746/>"));
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_EQ (f.getLastModificationTime(), longAgo) << f.getFileName();
}

// A Default is only ever filled with a real state. Content already present is never replaced.
TEST (PresetStoreSafety, DefaultIsWrittenWholeOrNotAtAll)
{
    {
        SCOPED_TRACE ("an instance without a state writes no empty Default");
        ScopedTempFolder temp;
        const auto folder = temp.getFolder().getChildFile ("Presets");
        // The source leaves the block empty, so no Default is written. The list still names where
        // the Default would be, so callers always get an entry 0.
        const auto list = ensureDefaultPreset (folder, [] (juce::MemoryBlock& b) { b.reset(); }, {});
        ASSERT_EQ (list.size(), 1);
        EXPECT_EQ (list[0], folder.getChildFile ("Default.K746Preset"));
        EXPECT_FALSE (list[0].exists());
        juce::MemoryBlock start;
        // The only entry does not exist, so there is nothing to start from.
        EXPECT_FALSE (loadStartPreset (list, juce::var(), start));
    }
    {
        SCOPED_TRACE ("an empty Default in other letter case is filled in place");
        ScopedTempFolder temp;
        const auto folder = temp.getFolder();
        const auto lower = folder.getChildFile ("default.K746Preset");
        // A zero-length Default in lower case counts as missing and as the Default. It is filled
        // where it is, and no second Default.K746Preset appears beside it.
        lower.create();
        const auto list = ensureDefaultPreset (folder, stateFromXml ("<K746><PARAM id='p' value='3'/></K746>"),
                                               listPresetFiles (folder));
        EXPECT_EQ (fileNames (list).joinIntoString ("|"), "default.K746Preset");
        EXPECT_TRUE (readBytes (lower) == blobFromXmlText ("<K746><PARAM id='p' value='3'/></K746>"));
        EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "default.K746Preset");
    }
    {
        SCOPED_TRACE ("a Default with content is left alone, even when it does not decode");
        ScopedTempFolder temp;
        const auto folder = temp.getFolder();
        // Three bytes that do not decode. Only an empty Default counts as missing, so this one
        // keeps its bytes.
        writeBytes (folder.getChildFile ("Default.K746Preset"), juce::MemoryBlock ("xyz", 3));
        const auto list = ensureDefaultPreset (folder, stateFromXml ("<K746/>"), listPresetFiles (folder));
        EXPECT_EQ (list.size(), 1);
        EXPECT_EQ (readBytes (list[0]).toString(), "xyz");
    }
    {
        SCOPED_TRACE ("a folder that cannot be created: the instance still gets a list and no start state");
        ScopedTempFolder temp;
        const auto folder = temp.getFolder().getChildFile ("Presets");
        // A plain file where the folder should be makes creating the folder fail.
        writeBytes (folder, juce::MemoryBlock ("a file, not a folder", 20));
        const auto list = runConstructionPipeline (folder, stateFromXml ("<K746/>"));
        // The list still names the Default inside that folder. It does not exist, so the start
        // load below fails.
        ASSERT_EQ (list.size(), 1);
        EXPECT_FALSE (list[0].exists());
        juce::MemoryBlock start;
        EXPECT_FALSE (loadStartPreset (list, juce::var ("Invalid Tree!!"), start));
    }
}

// A name stored inside a file is overwritten with the file's own name and is never used to build a
// path.
TEST (PresetStoreSafety, NamesStoredInsideFilesNeverBecomePaths)
{
    ScopedTempFolder temp;
    // Nested two levels deep, so that an escape through ../.. would land inside the temporary
    // folder, where the check below can see it.
    const auto folder = temp.getFolder().getChildFile ("a/b/Presets");
    folder.createDirectory();
    writeBytes (folder.getChildFile ("Evil.K746Preset"),
                blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetname" value="../../escaped"/></K746>)"));
    writeBytes (folder.getChildFile ("Default.K746Preset"),
                blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetname" value="/tmp/elsewhere"/></K746>)"));

    const auto list = runConstructionPipeline (folder, stateFromXml ("<K746/>"));

    EXPECT_EQ (fileNames (list).joinIntoString ("|"), "Default.K746Preset|Evil.K746Preset");
    EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "Default.K746Preset|Evil.K746Preset");
    // Nothing appears beside b, which is where ../../escaped from the preset folder would resolve.
    EXPECT_EQ (folderContents (temp.getFolder().getChildFile ("a")).joinIntoString ("|"), "b");
    // The stored name is replaced by the file name, not followed.
    EXPECT_EQ (settingValues (*readState (list[1]), "tb_k746_presetname"), std::vector<juce::String> { "Evil" });
}

// Another instance replaces a preset whole (a save, or re-indexing, renames a new file over it)
// while this one reads it: the read gives the bytes of the file it opened, old or new, whole, and
// never fails. A second process puts a longer and a shorter version in the preset's place in turn,
// as fast as it can, while this one starts from that preset again and again.
TEST (PresetStoreSafety, APresetReadWhileAnotherProcessReplacesItIsWhole)
{
    // Environment variables that pass the target and stop-file paths to the child.
    constexpr const char* targetVariable = "K746_CHILD_TARGET";
    constexpr const char* stopVariable = "K746_CHILD_STOP_FILE";
    // A block of the given size, filled with one byte value.
    const auto filled = [] (size_t size, char fill)
    {
        juce::MemoryBlock bytes (size);
        bytes.fillWith ((juce::uint8) fill);
        return bytes;
    };
    // Two sizes with distinct fill bytes. A read that mixes old and new bytes, or is cut short,
    // matches neither and counts as torn.
    const auto shorter = filled (100000, 's'), longer = filled (300000, 'l');

    // This branch runs only in the child started below.
    if (ChildTestRun::childRole() == "replacer")
    {
        const juce::File target (juce::String (std::getenv (targetVariable))), stop (juce::String (std::getenv (stopVariable)));
        // Each version is written to a sibling and renamed over the target. A rename within one
        // folder replaces the name atomically, so a reader opens either the old file or the new
        // one.
        const auto next = target.getSiblingFile (".next");
        int replacements = 0;
        // Alternates longer and shorter, starting with longer, until the parent creates the stop
        // file.
        for (; ! stop.exists(); ++replacements)
        {
            writeBytes (next, replacements % 2 == 0 ? longer : shorter);
            ASSERT_EQ (std::rename (next.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
        }
        // The count of replacements is printed for the parent's summary line.
        std::cout << "replacements: " << replacements << std::endl;
        return;
    }

    ScopedTempFolder temp;
    const auto target = temp.getFolder().getChildFile ("Lead.K746Preset");
    // The target starts short, so seeing the longer size shows the child has begun replacing.
    writeBytes (target, shorter);
    const auto stop = temp.getFolder().getChildFile ("stop");
    ChildTestRun replacer ("replacer", { { targetVariable, target.getFullPathName() }, { stopVariable, stop.getFullPathName() } });
    ASSERT_TRUE (replacer.wasStarted());
    // Polls every millisecond, for about five seconds at most, until the first replacement lands.
    for (int i = 0; i < 5000 && target.getSize() != (juce::int64) longer.getSize(); ++i) // until it replaces
        juce::Thread::sleep (1);

    constexpr int reads = 3000;
    int failed = 0, torn = 0, sawShorter = 0, sawLonger = 0;
    for (int i = 0; i < reads; ++i)
    {
        juce::MemoryBlock bytes;
        // Each read goes through the start-preset path, with index 0 of a one-entry list.
        if (! loadStartPreset ({ target }, 0, bytes))
            ++failed;
        else if (bytes == shorter)
            ++sawShorter;
        else if (bytes == longer)
            ++sawLonger;
        else
            ++torn;
    }
    // Creating the stop file ends the child's loop. Its exit and output are then collected.
    ASSERT_TRUE (stop.create());
    const auto output = expectChildPasses (replacer);

    EXPECT_EQ (failed, 0) << "of " << reads << " reads";
    EXPECT_EQ (torn, 0) << "of " << reads << " reads";
    // Both versions must have been seen, so the reads overlapped the replacements.
    EXPECT_GT (sawShorter, 0);
    EXPECT_GT (sawLonger, 0);
    std::cout << failed << " of " << reads << " reads failed, " << torn << " torn, beside "
              << output.fromFirstOccurrenceOf ("replacements: ", true, false).upToFirstOccurrenceOf ("\n", false, false) << std::endl;
}
