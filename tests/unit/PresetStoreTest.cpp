/*
 * Tests the preset store's listing, ordering, naming and start-preset steps. A table of folder
 * cases runs the whole construction pipeline on a temporary folder, then compares the returned
 * list order and every file's bytes afterwards. Further tables drive moveDefaultFirst and
 * sortPresetFiles on lists with no files behind them. They also check the name and sort key taken
 * from a file name, and loadStartPreset with stored indexes of several kinds. The pipeline's rules
 * are read off these expected results, not stated separately.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "presets/PresetStore.h"

using namespace k746test;

namespace
{
// The state a fresh instance would write as its Default preset.
const juce::String instanceStateXml { R"(<K746><PARAM id="p" value="1.0"/></K746>)" };

// A state source that always gives the blob of instanceStateXml. Only a missing or empty Default
// takes it.
CurrentStateSource instanceState()
{
    return [] (juce::MemoryBlock& block) { block = blobFromXmlText (instanceStateXml); };
}

// The bytes of a C string up to, not including, its first zero byte.
juce::MemoryBlock rawBytes (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

// A state blob whose XML text keeps its line breaks: the bytes differ from what the framework's
// writer gives for the same element.
juce::MemoryBlock multiLineBlob (const juce::String& xmlText)
{
    // The parsed element is serialised with the framework's default text format, which spans
    // several lines, unlike the text the store writes.
    const auto text = juce::parseXML (xmlText)->toString();
    // The blob follows the state layout: a fixed marker int, the UTF-8 byte count of the text, the
    // text itself, and a closing zero byte.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// One file as a name and its exact bytes. It is used both to seed the folder and to check it
// afterwards.
struct PresetFile
{
    juce::String fileName;
    juce::MemoryBlock bytes;
};

struct FolderCase
{
    const char* title;
    // When false, the Presets folder is not created, so the pipeline must make it.
    bool folderExists;
    std::vector<PresetFile> before;
    std::vector<PresetFile> afterInListOrder; // the ordered list and each file's bytes afterwards
};

juce::String preset (const juce::String& name) { return name + ".K746Preset"; }

// Each case gives the expected list in order. The folder's contents are checked separately, as a
// sorted set of names.
std::vector<FolderCase> folderCases()
{
    const auto s = [] (const char* xml) { return blobFromXmlText (xml); };

    // The expected bytes show the rules. An index child (tag and id in any case) is rewritten with
    // its list position, as in 0.0 or 1.0, only where one exists. A name child is rewritten, or
    // appended when absent, with the file name. Both apply only under a K746 root in any letter
    // case; any other root is re-encoded unchanged. Undecodable files keep their bytes.
    return {
        { "first run: missing folder gets a Default holding the name and no index",
          false,
          {},
          { { preset ("Default"), s (R"(<K746><PARAM id="p" value="1.0"/><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") } } },

        { "Default in other letter case is the Default: no second one, moved first",
          true,
          { { preset ("b"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="0.0"/></K746>)") },
            { preset ("default"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="7.0"/></K746>)") } },
          { { preset ("default"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="0.0"/><EXTRA id="tb_k746_presetname" value="default"/></K746>)") },
            { preset ("b"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="1.0"/><EXTRA id="tb_k746_presetname" value="b"/></K746>)") } } },

        { "b, A, Default, c are ordered Default, A, b, c and indexed 0 to 3",
          true,
          { { preset ("b"), s (R"(<K746><PARAM id="x" value="2"/><EXTRA id="tb_k746_presetindex" value="0.0"/></K746>)") },
            { preset ("A"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="0.0"/></K746>)") },
            { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="9.0"/><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") },
            { preset ("c"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="0.0"/></K746>)") } },
          { { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="0.0"/><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") },
            { preset ("A"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="1.0"/><EXTRA id="tb_k746_presetname" value="A"/></K746>)") },
            { preset ("b"), s (R"(<K746><PARAM id="x" value="2"/><EXTRA id="tb_k746_presetindex" value="2.0"/><EXTRA id="tb_k746_presetname" value="b"/></K746>)") },
            { preset ("c"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="3.0"/><EXTRA id="tb_k746_presetname" value="c"/></K746>)") } } },

        { "a further dot: x.y sorts between x and xa and is named x.y",
          true,
          { { preset ("xa"), s ("<K746/>") },
            { preset ("x.y"), s ("<K746/>") },
            { preset ("Default"), s ("<K746/>") },
            { preset ("x"), s ("<K746/>") } },
          { { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") },
            { preset ("x"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="x"/></K746>)") },
            { preset ("x.y"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="x.y"/></K746>)") },
            { preset ("xa"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="xa"/></K746>)") } } },

        { "undecodable files stay listed and keep their bytes",
          true,
          { { preset ("junk"), rawBytes ("not a state blob") },
            { preset ("Default"), s ("<K746/>") },
            { preset ("zero length field"), rawBytes ("VC2!\0\0\0\0<K746/>") } },
          { { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") },
            { preset ("junk"), rawBytes ("not a state blob") },
            { preset ("zero length field"), rawBytes ("VC2!\0\0\0\0<K746/>") } } },

        { "a root other than K746 is encoded anew without any edit",
          true,
          { { preset ("Default"), s ("<k746/>") },
            { preset ("other"), multiLineBlob (R"(<OTHER><EXTRA id="tb_k746_presetindex" value="9"/><EXTRA id="tb_k746_presetname" value="q"/></OTHER>)") } },
          { { preset ("Default"), s (R"(<k746><EXTRA id="tb_k746_presetname" value="Default"/></k746>)") },
            { preset ("other"), s (R"(<OTHER><EXTRA id="tb_k746_presetindex" value="9"/><EXTRA id="tb_k746_presetname" value="q"/></OTHER>)") } } },

        { "every index child gets the index, every name child the name, in any letter case",
          true,
          { { preset ("dup"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="5"/><extra id="TB_K746_PRESETINDEX" value="6"/><EXTRA id="other" value="7"/></K746>)") },
            { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="a"/><Extra id="tb_k746_PresetName" value="b"/></K746>)") } },
          { { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="Default"/><Extra id="tb_k746_PresetName" value="Default"/></K746>)") },
            { preset ("dup"), s (R"(<K746><EXTRA id="tb_k746_presetindex" value="1.0"/><extra id="TB_K746_PRESETINDEX" value="1.0"/><EXTRA id="other" value="7"/><EXTRA id="tb_k746_presetname" value="dup"/></K746>)") } } },

        { "a renamed file takes its new file name as preset name",
          true,
          { { preset ("New Name"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="Old Name"/><EXTRA id="tb_k746_presetindex" value="4.0"/></K746>)") },
            { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") } },
          { { preset ("Default"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") },
            { preset ("New Name"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="New Name"/><EXTRA id="tb_k746_presetindex" value="1.0"/></K746>)") } } },

        { "an empty Default counts as missing and is written from the instance state",
          true,
          { { preset ("Default"), {} },
            { preset ("a"), s ("<K746/>") } },
          { { preset ("Default"), s (R"(<K746><PARAM id="p" value="1.0"/><EXTRA id="tb_k746_presetname" value="Default"/></K746>)") },
            { preset ("a"), s (R"(<K746><EXTRA id="tb_k746_presetname" value="a"/></K746>)") } } },
    };
}
} // namespace

// Each folder case runs in a fresh temporary folder, so no case sees another's files.
TEST (PresetStore, ConstructionPipelineGivesTheOrderedListAndTheFileContents)
{
    for (const auto& c : folderCases())
    {
        SCOPED_TRACE (c.title);
        ScopedTempFolder temp;
        // The folder sits one level down, so a case can leave it missing.
        const auto folder = temp.getFolder().getChildFile ("Presets");
        if (c.folderExists)
            folder.createDirectory();
        for (const auto& f : c.before)
            writeBytes (folder.getChildFile (f.fileName), f.bytes);

        const auto list = runConstructionPipeline (folder, instanceState());

        juce::StringArray expectedOrder, expectedContents;
        for (const auto& f : c.afterInListOrder)
        {
            expectedOrder.add (f.fileName);
            expectedContents.add (f.fileName);
        }
        // The expected contents are the same names, sorted case-sensitively, for comparison with
        // the folder listing below.
        expectedContents.sort (false);

        EXPECT_EQ (fileNames (list).joinIntoString ("|"), expectedOrder.joinIntoString ("|"));
        EXPECT_EQ (folderContents (folder).joinIntoString ("|"), expectedContents.joinIntoString ("|"));

        // Bounded by both sizes, so a short list fails the order check above instead of indexing
        // past its end.
        for (size_t i = 0; i < c.afterInListOrder.size() && i < (size_t) list.size(); ++i)
        {
            const auto& expected = c.afterInListOrder[i];
            EXPECT_EQ (list[(int) i], folder.getChildFile (expected.fileName));
            // Zero bytes are printed as ~, so a mismatch stays readable in the failure message.
            EXPECT_TRUE (readBytes (list[(int) i]) == expected.bytes)
                << expected.fileName << " holds "
                << readBytes (list[(int) i]).toString().replaceCharacter ('\0', '~');
        }
    }
}

// Ordering works on names alone: a Default is moved to the front, and the entries after it are
// sorted by key.
TEST (PresetStore, OrderingOfListsWithoutFiles)
{
    struct OrderCase
    {
        const char* title;
        juce::StringArray in, out;
    };
    // Worked cases: c, b, a has no Default, so c stays first and a, b follow sorted. The
    // underscore is code point 95, above Z at 90, so _x comes last. Twins with the same
    // upper-cased key fall back to the exact name, where A (65) comes before a (97). With two
    // entries the one after entry 0 has nothing to sort against.
    const std::vector<OrderCase> cases {
        { "Default found anywhere goes first, the rest by key", { "b", "A", "Default", "c" }, { "Default", "A", "b", "c" } },
        { "without a Default entry 0 stays where the search put it", { "c", "b", "a" }, { "c", "a", "b" } },
        { "only the first Default matched is moved", { "x", "DEFAULT", "default" }, { "DEFAULT", "default", "x" } },
        // Keys that differ only in case go by the exact file name, whatever order the directory
        // search gave: the stored index must name the same twin on every listing.
        { "twins in search order a, A", { "Default", "a", "A", "b" }, { "Default", "A", "a", "b" } },
        { "twins in search order A, a", { "Default", "A", "b", "a" }, { "Default", "A", "a", "b" } },
        { "three twins", { "Default", "aB", "ab", "AB", "Ab" }, { "Default", "AB", "Ab", "aB", "ab" } },
        { "keys compare by upper-cased code point: _ sorts after letters", { "Default", "_x", "Zed", "a" }, { "Default", "a", "Zed", "_x" } },
        { "one and two entries are left alone", { "b", "a" }, { "b", "a" } },
    };

    // A folder that need not exist, since no file is opened.
    const juce::File folder ("/nowhere");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        juce::Array<juce::File> list;
        for (const auto& name : c.in)
            list.add (folder.getChildFile (name + ".K746Preset"));

        // Default is moved first, then the result is sorted, as the construction pipeline orders a
        // listing.
        const auto ordered = sortPresetFiles (moveDefaultFirst (list));

        juce::StringArray names;
        for (const auto& f : ordered)
            names.add (f.getFileNameWithoutExtension());
        EXPECT_EQ (names.joinIntoString ("|"), c.out.joinIntoString ("|"));
    }
}

// The preset name is the file name without the preset extension. The sort key is that name, or the
// whole file name when no name remains.
TEST (PresetStore, PresetNamesAndSortKeysComeFromTheFileName)
{
    struct NameCase
    {
        const char* fileName;
        const char* presetName;
        const char* sortKey;
    };
    // A name without the extension, or one that is only the extension, gives an empty preset name,
    // and its sort key falls back to the whole file name. Inner dots and backslashes stay part of
    // the name.
    const std::vector<NameCase> cases {
        { "Lead.K746Preset", "Lead", "Lead" },
        { "x.y.K746Preset", "x.y", "x.y" },
        { "back\\slash.K746Preset", "back\\slash", "back\\slash" },
        { "Grün Tön.K746Preset", "Grün Tön", "Grün Tön" }, // cut in characters, not bytes
        { "short", "", "short" },
        { ".K746Preset", "", ".K746Preset" },
    };
    const juce::File folder ("/presets");
    for (const auto& c : cases)
    {
        // Names are built from UTF-8, so the umlauts are single characters and cutting the
        // extension does not split them.
        const auto file = folder.getChildFile (juce::CharPointer_UTF8 (c.fileName));
        EXPECT_EQ (presetstore::presetNameOf (file), juce::String (juce::CharPointer_UTF8 (c.presetName))) << c.fileName;
        EXPECT_EQ (presetstore::presetSortKey (file), juce::String (juce::CharPointer_UTF8 (c.sortKey))) << c.fileName;
    }
}

TEST (PresetStore, StartPresetIsTheListEntryTheStoredIndexNames)
{
    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    // Three entries, the last of which holds no bytes.
    const juce::Array<juce::File> list { folder.getChildFile ("Default.K746Preset"),
                                         folder.getChildFile ("a.K746Preset"),
                                         folder.getChildFile ("empty.K746Preset") };
    writeBytes (list[0], rawBytes ("default bytes"));
    writeBytes (list[1], rawBytes ("a bytes"));
    writeBytes (list[2], {});

    struct StartCase
    {
        juce::var storedIndex;
        bool loads;
        const char* bytes;
    };
    // A stored index, as text or number, names a list entry. An unreadable value reads as 0. An
    // index outside the list, or an entry with no bytes, loads nothing.
    const std::vector<StartCase> cases {
        { juce::var ("Invalid Tree!!"), true, "default bytes" }, // no index setting reads as 0
        { juce::var ("1.0"), true, "a bytes" },
        { juce::var (1), true, "a bytes" },
        { juce::var ("2.0"), false, "" },                         // a file with no bytes
        { juce::var ("3.0"), false, "" },                         // outside the list
        { juce::var (-1), false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedIndex.toString());
        juce::MemoryBlock state;
        // A failed load leaves the fresh block empty, so the expected text is empty.
        EXPECT_EQ (loadStartPreset (list, c.storedIndex, state), c.loads);
        EXPECT_EQ (state.toString(), juce::String (c.bytes));
    }
}
