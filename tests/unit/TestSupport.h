#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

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
} // namespace k746test
