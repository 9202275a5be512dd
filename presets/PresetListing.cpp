/*
 * Finds the folder's files with the preset extension, without recursing, for two uses: visible
 * presets to list and stale hidden temporaries to delete. Both go through the same availability
 * and directory check, so an absent store yields nothing.
 */
#include "presets/PresetListing.h"

#include "presets/PresetFileIO.h"
#include "presets/PresetFolder.h"
#include "presets/PresetNames.h"

namespace
{
juce::Array<juce::File> filesWithPresetExtension (const juce::File& presetFolder)
{
    if (! presetstore::isStoreAvailable (presetFolder) || ! presetFolder.isDirectory())
        return {};
    return presetFolder.findChildFiles (juce::File::findFiles, false, "*" + Ids::presetExtension);
}
} // namespace

juce::Array<juce::File> listPresetFiles (const juce::File& presetFolder)
{
    juce::Array<juce::File> presets;
    // Every name that starts with a dot is skipped, whether or not it is a temporary write.
    for (const auto& file : filesWithPresetExtension (presetFolder))
        if (! file.getFileName().startsWithChar ('.'))
            presets.add (file);
    return presets;
}

void removeStaleTemporaryWrites (const juce::File& presetFolder)
{
    const auto now = juce::Time::getCurrentTime();
    for (const auto& file : filesWithPresetExtension (presetFolder))
        if (presetstore::isStaleTemporaryWrite (file, now))
            file.deleteFile();
}
