#pragma once

#include <juce_core/juce_core.h>

// The folder under which the plug-in keeps its shared documents (the preset folder, user guides).
// Every caller that needs it asks getDocumentsRoot(), so there is exactly one rule for finding it.

// Where the root may come from, as read from the process environment.
struct DocumentsRootSources
{
    juce::String explicitRoot;     // K746_DOCUMENTS_ROOT: tests and unusual setups point it anywhere
    juce::String xdgDocumentsDir;  // the user's documents folder as the desktop names it
    juce::String homeDirectory;    // the user's home folder
};

// Environment variable that overrides every other source when it is set and not empty.
inline constexpr const char* documentsRootVariable = "K746_DOCUMENTS_ROOT";

// The explicit root when given, else the user's documents folder, else "Documents" in the home
// folder. Returns an invalid juce::File (== juce::File()) when no source names an absolute path:
// callers must then neither read nor write anything.
juce::File resolveDocumentsRoot (const DocumentsRootSources& sources);

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, with "$HOME" replaced by
// homeDirectory; empty when the file does not set it.
juce::String xdgDocumentsDirFromUserDirs (const juce::String& userDirsText, const juce::String& homeDirectory);

// Reads the sources from the environment, the user's user-dirs.dirs and the password database.
DocumentsRootSources readDocumentsRootSources();

// resolveDocumentsRoot (readDocumentsRootSources()).
juce::File getDocumentsRoot();
