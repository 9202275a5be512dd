#include "presets/PresetSettingsWriter.h"

#include "presets/PresetFileIO.h"
#include "presets/PresetNames.h"

namespace
{
using namespace presetstore;

// Runs editState on the state of every decodable file and writes the result back when it
// differs from the file's bytes. editState (state root, position, file) returns nothing.
template <typename EditState>
void rewriteEachPreset (const juce::Array<juce::File>& presetFiles, EditState&& editState)
{
    for (int position = 0; position < presetFiles.size(); ++position)
    {
        const auto& file = presetFiles.getReference (position);

        juce::MemoryBlock bytesOnDisk;
        if (! file.loadFileAsData (bytesOnDisk))
            continue;

        auto state = decodeStateBlob (bytesOnDisk);
        if (state == nullptr)
            continue;

        if (state->getTagName().equalsIgnoreCase (Ids::stateType))
            editState (*state, position, file);

        rewriteIfChanged (file, bytesOnDisk, encodeStateBlob (*state));
    }
}

bool isSettingChild (const juce::XmlElement& child, const juce::String& settingId)
{
    return child.getTagName().equalsIgnoreCase (Ids::extraType)
        && child.getStringAttribute ("id").equalsIgnoreCase (settingId);
}
} // namespace

juce::Array<juce::File> writePresetIndices (juce::Array<juce::File> presetFiles)
{
    rewriteEachPreset (presetFiles, [] (juce::XmlElement& state, int position, const juce::File&)
    {
        for (auto* child : state.getChildIterator())
            if (isSettingChild (*child, Ids::presetIndex))
                child->setAttribute ("value", presetIndexText (position));
    });
    return presetFiles;
}

juce::Array<juce::File> writePresetNames (juce::Array<juce::File> presetFiles)
{
    rewriteEachPreset (presetFiles, [] (juce::XmlElement& state, int, const juce::File& file)
    {
        const auto name = presetNameOf (file);
        bool found = false;

        for (auto* child : state.getChildIterator())
        {
            if (isSettingChild (*child, Ids::presetName))
            {
                child->setAttribute ("value", name);
                found = true;
            }
        }

        if (! found)
        {
            auto* setting = state.createNewChildElement (Ids::extraType);
            setting->setAttribute ("id", Ids::presetName);
            setting->setAttribute ("value", name);
        }
    });
    return presetFiles;
}
