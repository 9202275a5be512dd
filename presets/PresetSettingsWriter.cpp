#include "presets/PresetSettingsWriter.h"

#include "platform/WholeFileRead.h"

#include "presets/PresetFileIO.h"
#include "presets/PresetNames.h"

namespace
{
using namespace presetstore;

// Runs editState on the state of every decodable file and writes the result back when it
// differs from the file's bytes, leaving the folder's sync to the caller. editState (state root,
// position, file) returns nothing. Gives the folders in which a file was replaced.
template <typename EditState>
juce::Array<juce::File> rewriteEachPreset (const juce::Array<juce::File>& presetFiles, EditState&& editState)
{
    juce::Array<juce::File> changedFolders;
    for (int position = 0; position < presetFiles.size(); ++position)
    {
        const auto& file = presetFiles.getReference (position);

        juce::MemoryBlock bytesOnDisk;
        if (! readWholeFile (file, bytesOnDisk))
            continue;

        auto state = decodeStateBlob (bytesOnDisk);
        if (state == nullptr)
            continue;

        if (state->getTagName().equalsIgnoreCase (Ids::stateType))
            editState (*state, position, file);

        // A file whose content is already right is never touched; a failed write leaves it whole.
        const auto newBytes = encodeStateBlob (*state);
        if (newBytes != bytesOnDisk && writeWholeFile (file, newBytes, FolderSync::byCaller))
            changedFolders.addIfNotAlreadyThere (file.getParentDirectory());
    }
    return changedFolders;
}

// The folders' syncs after a batch; a failed one leaves every rewritten file whole, holding its
// old or its new bytes after a crash.
void syncEach (const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        syncFolder (folder);
}

bool isSettingChild (const juce::XmlElement& child, const juce::String& settingId)
{
    return child.getTagName().equalsIgnoreCase (Ids::extraType)
        && child.getStringAttribute ("id").equalsIgnoreCase (settingId);
}

juce::Array<juce::File> rewriteIndices (const juce::Array<juce::File>& presetFiles)
{
    return rewriteEachPreset (presetFiles, [] (juce::XmlElement& state, int position, const juce::File&)
    {
        for (auto* child : state.getChildIterator())
            if (isSettingChild (*child, Ids::presetIndex))
                child->setAttribute ("value", presetIndexText (position));
    });
}

juce::Array<juce::File> rewriteNames (const juce::Array<juce::File>& presetFiles)
{
    return rewriteEachPreset (presetFiles, [] (juce::XmlElement& state, int, const juce::File& file)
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
}
} // namespace

juce::Array<juce::File> writePresetIndicesAndNames (juce::Array<juce::File> presetFiles)
{
    auto changedFolders = rewriteIndices (presetFiles);
    for (const auto& folder : rewriteNames (presetFiles))
        changedFolders.addIfNotAlreadyThere (folder);
    syncEach (changedFolders);
    return presetFiles;
}
