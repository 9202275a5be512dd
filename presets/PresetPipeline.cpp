#include "presets/PresetPipeline.h"

#include "platform/WholeFileRead.h"

#include "presets/PresetFolder.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetListing.h"
#include "presets/PresetOrder.h"
#include "presets/PresetSettingsWriter.h"

juce::Array<juce::File> runConstructionPipeline (const juce::File& presetFolder,
                                                 const CurrentStateSource& currentState)
{
    if (! presetstore::isStoreAvailable (presetFolder))
        return {};

    // The lock lives in the folder; making the folder first is what creating the Default preset
    // would do anyway.
    presetFolder.createDirectory();
    const PresetFolderLock lock (presetFolder, PresetFolderLock::startWaitMs);

    if (lock.isHeld())
        removeStaleTemporaryWrites (presetFolder);

    // Busy or not, the instance gets its Default preset: a missing one is written whole, and two
    // instances writing it at once write the same defaults.
    auto presetFiles = listPresetFiles (presetFolder);
    presetFiles = ensureDefaultPreset (presetFolder, currentState, presetFiles);
    presetFiles = moveDefaultFirst (presetFiles);
    presetFiles = sortPresetFiles (presetFiles);
    if (lock.isBusy())
        return presetFiles; // the next start or list refresh writes index and name
    return writePresetIndicesAndNames (presetFiles);
}

juce::Array<juce::File> runRefreshPipeline (const juce::File& presetFolder)
{
    const PresetFolderLock lock (presetFolder, PresetFolderLock::startWaitMs);
    if (lock.isHeld())
        removeStaleTemporaryWrites (presetFolder);
    auto presetFiles = sortPresetFiles (moveDefaultFirst (listPresetFiles (presetFolder)));
    if (lock.isBusy())
        return presetFiles;
    return writePresetIndicesAndNames (presetFiles);
}

bool loadStartPreset (const juce::Array<juce::File>& presetFiles, const juce::var& storedPresetIndex,
                      juce::MemoryBlock& startState)
{
    startState.reset();

    // An index outside the list gives juce::File(), whose load fails.
    const auto file = presetFiles[static_cast<int> (storedPresetIndex)];
    if (file == juce::File() || ! readWholeFile (file, startState))
    {
        startState.reset();
        return false;
    }
    return ! startState.isEmpty();
}
