#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>
#include <unistd.h>

namespace k746test
{
// Points the plug-in's documents root at a fresh temporary folder for as long as it lives and
// restores the previous setting afterwards.
class TempDocumentsRoot
{
public:
    TempDocumentsRoot()
    {
        if (const char* old = std::getenv (variableName))
        {
            hadPrevious = true;
            previous = old;
        }
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("k746-docs-" + juce::Uuid().toString());
        folder.createDirectory();
        ::setenv (variableName, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempDocumentsRoot()
    {
        if (hadPrevious)
            ::setenv (variableName, previous.toRawUTF8(), 1);
        else
            ::unsetenv (variableName);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    static constexpr const char* variableName = "K746_DOCUMENTS_ROOT";

private:
    juce::File folder;
    juce::String previous;
    bool hadPrevious = false;
};

// The processes whose parent is this one, by the kernel's account: children still running and
// zombies that nobody reaped.
inline juce::StringArray childrenOfThisProcess()
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // pid (comm) state ppid ...: the command may hold spaces, so read after its last ')'.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid())
            found.add (entry.getFile().getFileName() + " " + fields[0]);
    }
    return found;
}
} // namespace k746test
