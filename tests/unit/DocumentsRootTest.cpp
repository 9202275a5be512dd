/*
 * Checks how the documents root is chosen: an explicit root, then the desktop's documents folder,
 * then Documents under home, with relative paths turned down. It also covers reading the documents
 * entry from the user-dirs text, and checks that the root set by TempDocumentsRoot leads to the
 * preset folder path.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/DocumentsRoot.h"
#include "presets/PresetFolder.h"

TEST (DocumentsRoot, SourcesInOrderOfPrecedence)
{
    struct RootCase
    {
        const char* title;
        DocumentsRootSources sources;
        juce::String expected; // empty: no root
    };
    // Only absolute paths count as sources. A relative explicit root does not fall through to the
    // next source; it leaves no root at all.
    const std::vector<RootCase> cases {
        { "the explicit root wins", { "/tmp/explicit", "/home/u/Docs", "/home/u" }, "/tmp/explicit" },
        { "then the desktop's documents folder", { "", "/home/u/Docs", "/home/u" }, "/home/u/Docs" },
        { "then Documents in the home folder", { "", "", "/home/u" }, "/home/u/Documents" },
        { "a relative desktop folder is no source", { "", "Docs", "/home/u" }, "/home/u/Documents" },
        { "a relative explicit root makes the store unavailable", { "rel/root", "/home/u/Docs", "/home/u" }, "" },
        { "nothing at all", { "", "", "" }, "" },
        { "a relative home is no source", { "", "", "relative/home" }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto root = resolveDocumentsRoot (c.sources);
        // No root is compared with a default-constructed juce::File.
        if (c.expected.isEmpty())
            EXPECT_EQ (root, juce::File());
        else
            EXPECT_EQ (root.getFullPathName(), c.expected);
    }
}

TEST (DocumentsRoot, DocumentsFolderFromUserDirsFile)
{
    // The indented documents line is still found, and $HOME is replaced with the given home.
    const juce::String text ("# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ (xdgDocumentsDirFromUserDirs (text, "/home/u"), "/home/u/Dokumente");
    EXPECT_EQ (xdgDocumentsDirFromUserDirs ("XDG_DOCUMENTS_DIR=\"/data/docs\"", "/home/u"), "/data/docs");
    // With an empty home, a $HOME-based entry gives an empty result.
    EXPECT_EQ (xdgDocumentsDirFromUserDirs ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", ""), "");
    EXPECT_EQ (xdgDocumentsDirFromUserDirs ("XDG_MUSIC_DIR=\"$HOME/Music\"", "/home/u"), "");
}

TEST (DocumentsRoot, TheEnvironmentVariableLeadsToThePresetFolder)
{
    k746test::TempDocumentsRoot root;
    EXPECT_EQ (getDocumentsRoot(), root.getFolder());
    EXPECT_EQ (getPresetFolder(),
               root.getFolder().getChildFile ("Tavrin Brennic").getChildFile ("K746 Osmera Vinthal").getChildFile ("Presets"));
    EXPECT_FALSE (getPresetFolder().exists()); // finding the folder creates nothing
}
