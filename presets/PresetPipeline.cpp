#include "presets/PresetPipeline.h"

#include "presets/PresetFolder.h"
#include "presets/PresetListing.h"
#include "presets/PresetOrder.h"
#include "presets/PresetSettingsWriter.h"

juce::Array<juce::File> runConstructionPipeline (const juce::File& presetFolder,
                                                 const CurrentStateSource& currentState)
{
    if (! presetstore::isStoreAvailable (presetFolder))
        return {};

    auto presetFiles = listPresetFiles (presetFolder);
    presetFiles = ensureDefaultPreset (presetFolder, currentState, presetFiles);
    presetFiles = moveDefaultFirst (presetFiles);
    presetFiles = sortPresetFiles (presetFiles);
    presetFiles = writePresetIndices (presetFiles);
    presetFiles = writePresetNames (presetFiles);
    return presetFiles;
}

bool loadStartPreset (const juce::Array<juce::File>& presetFiles, const juce::var& storedPresetIndex,
                      juce::MemoryBlock& startState)
{
    startState.reset();

    // An index outside the list gives juce::File(), whose load fails.
    const auto file = presetFiles[static_cast<int> (storedPresetIndex)];
    if (file == juce::File() || ! file.loadFileAsData (startState))
    {
        startState.reset();
        return false;
    }
    return ! startState.isEmpty();
}
