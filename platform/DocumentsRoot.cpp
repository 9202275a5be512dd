/*
 * Finds the documents root in two steps. readDocumentsRootSources gathers the candidates from the
 * environment, the password database and user-dirs.dirs. resolveDocumentsRoot then picks the first
 * usable one without reading the environment, so tests can hand it sources directly. A usable path
 * is non-empty and absolute, and does not start with a tilde, since nothing here expands one. An
 * explicit root that is set but unusable gives the invalid file instead of falling through.
 */
#include "platform/DocumentsRoot.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
juce::String environmentValue (const char* name)
{
    if (const char* value = std::getenv (name))
        return juce::String (juce::CharPointer_UTF8 (value));
    return {};
}

// A relative path would be taken against the host's working folder, which is nobody's documents
// folder: only absolute paths count as a source.
bool isUsablePath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~');
}

juce::String homeFromPasswordDatabase()
{
    if (const auto* entry = ::getpwuid (::getuid()))
        if (entry->pw_dir != nullptr)
            return juce::String (juce::CharPointer_UTF8 (entry->pw_dir));
    return {};
}
} // namespace

juce::File resolveDocumentsRoot (const DocumentsRootSources& sources)
{
    if (sources.explicitRoot.isNotEmpty())
        return isUsablePath (sources.explicitRoot) ? juce::File (sources.explicitRoot) : juce::File();

    if (isUsablePath (sources.xdgDocumentsDir))
        return juce::File (sources.xdgDocumentsDir);

    if (isUsablePath (sources.homeDirectory))
        return juce::File (sources.homeDirectory).getChildFile ("Documents");

    return {};
}

juce::String xdgDocumentsDirFromUserDirs (const juce::String& userDirsText, const juce::String& homeDirectory)
{
    juce::StringArray lines;
    lines.addLines (userDirsText);

    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();
        if (! line.startsWith ("XDG_DOCUMENTS_DIR="))
            continue;

        // Only the first XDG_DOCUMENTS_DIR line counts. Its value after the first '=' is trimmed
        // and unquoted, so "$HOME/Docs" with home /home/u becomes /home/u/Docs.
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (value.startsWith ("$HOME"))
        {
            // With no home to put in, the value is dropped rather than kept with a literal $HOME.
            if (homeDirectory.isEmpty())
                return {};
            value = homeDirectory + value.substring (5);
        }
        return value;
    }
    return {};
}

DocumentsRootSources readDocumentsRootSources()
{
    DocumentsRootSources sources;
    sources.explicitRoot = environmentValue (documentsRootVariable);

    sources.homeDirectory = environmentValue ("HOME");
    // The password database is asked only when HOME is unset or empty.
    if (sources.homeDirectory.isEmpty())
        sources.homeDirectory = homeFromPasswordDatabase();

    sources.xdgDocumentsDir = environmentValue ("XDG_DOCUMENTS_DIR");
    if (sources.xdgDocumentsDir.isEmpty())
    {
        auto configHome = environmentValue ("XDG_CONFIG_HOME");
        // An unusable XDG_CONFIG_HOME falls back to .config in the home folder. The file is read
        // only when the environment gives no XDG_DOCUMENTS_DIR.
        if (! isUsablePath (configHome) && isUsablePath (sources.homeDirectory))
            configHome = juce::File (sources.homeDirectory).getChildFile (".config").getFullPathName();

        if (isUsablePath (configHome))
        {
            const auto userDirs = juce::File (configHome).getChildFile ("user-dirs.dirs");
            if (userDirs.existsAsFile())
                sources.xdgDocumentsDir = xdgDocumentsDirFromUserDirs (userDirs.loadFileAsString(),
                                                                       sources.homeDirectory);
        }
    }
    return sources;
}

juce::File getDocumentsRoot()
{
    return resolveDocumentsRoot (readDocumentsRootSources());
}
