#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/Identifiers.h"
#include "platform/WholeFileRead.h"

#include <map>
#include <memory>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace k746test
{
// Leaves the plug-in without a documents root for as long as it lives, so a new processor has no
// preset store and starts from the layout's defaults with empty A/B slots.
class ScopedNoDocumentsRoot
{
public:
    ScopedNoDocumentsRoot()
    {
        if (const char* old = std::getenv (variableName))
            previous = old;
        ::setenv (variableName, "no-root", 1); // relative: names no folder
    }
    ~ScopedNoDocumentsRoot()
    {
        if (previous.has_value())
            ::setenv (variableName, previous->c_str(), 1);
        else
            ::unsetenv (variableName);
    }

private:
    static constexpr const char* variableName = "K746_DOCUMENTS_ROOT";
    std::optional<std::string> previous;
};

// A fresh, empty folder that is deleted with everything in it when the object goes away.
class ScopedTempFolder
{
public:
    ScopedTempFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("k746-presets-" + juce::Uuid().toString());
        folder.createDirectory();
    }
    ~ScopedTempFolder() { folder.deleteRecursively(); }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
};

inline juce::MemoryBlock blobFromXmlText (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock bytes;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, bytes);
    return bytes;
}

inline void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.deleteFile();
    file.appendData (bytes.getData(), bytes.getSize());
}

inline juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    readWholeFile (file, bytes); // whole even while another process replaces the file
    return bytes;
}

inline std::unique_ptr<juce::XmlElement> readState (const juce::File& file)
{
    const auto bytes = readBytes (file);
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}

// Values of every "EXTRA" child with the given id, in document order.
inline std::vector<juce::String> settingValues (const juce::XmlElement& state, const juce::String& id)
{
    std::vector<juce::String> values;
    for (auto* child : state.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("EXTRA") && child->getStringAttribute ("id").equalsIgnoreCase (id))
            values.push_back (child->getStringAttribute ("value"));
    return values;
}

// The regeneration a preset file holds (the parameter the preset tests vary), -1 when the file
// holds no state.
inline float regenIn (const juce::File& preset)
{
    const auto state = readState (preset);
    if (state == nullptr)
        return -1.0f;
    for (auto* child : state->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == ParamIds::regen)
            return (float) child->getDoubleAttribute ("value");
    return -1.0f;
}

inline juce::StringArray fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}

// Names of every entry in the folder, hidden ones included, sorted; the folder's lock file, which
// every instance that writes presets leaves there, is left out.
inline juce::StringArray folderContents (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (f.getFileName() != ".K746Presets.lock")
            names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace k746test
