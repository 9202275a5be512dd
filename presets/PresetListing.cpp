#include "presets/PresetListing.h"

#include "presets/PresetFileIO.h"
#include "presets/PresetFolder.h"
#include "presets/PresetNames.h"

juce::Array<juce::File> listPresetFiles (const juce::File& presetFolder)
{
    using namespace presetstore;

    if (! isStoreAvailable (presetFolder) || ! presetFolder.isDirectory())
        return {};

    const auto wildcard = "*" + Ids::presetExtension;
    const auto now = juce::Time::getCurrentTime();

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, wildcard))
        if (isStaleTemporaryWrite (file, now))
            file.deleteFile();

    juce::Array<juce::File> presets;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, wildcard))
        if (! file.getFileName().startsWithChar ('.'))
            presets.add (file);
    return presets;
}
