/*
 * Derives the preset folder from the documents root, and treats a default-constructed File as the
 * sign that no store exists.
 */
#include "presets/PresetFolder.h"

#include "platform/DocumentsRoot.h"

namespace presetstore
{
juce::File presetFolderUnder (const juce::File& documentsRoot)
{
    if (documentsRoot == juce::File())
        return {};
    return documentsRoot.getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets");
}

bool isStoreAvailable (const juce::File& presetFolder)
{
    return presetFolder != juce::File();
}
} // namespace presetstore

juce::File getPresetFolder()
{
    return presetstore::presetFolderUnder (getDocumentsRoot());
}
