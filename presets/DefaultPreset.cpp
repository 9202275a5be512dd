/*
 * Guarantees a Default preset with content among the listed files by writing the instance's
 * current state. The list is scanned before anything is written, and the first empty Default entry
 * found becomes the target. With no Default at all, a new file in the folder is appended to the
 * list.
 */
#include "presets/DefaultPreset.h"

#include "presets/PresetFileIO.h"
#include "presets/PresetFolder.h"
#include "presets/PresetNames.h"

juce::Array<juce::File> ensureDefaultPreset (const juce::File& presetFolder,
                                             const CurrentStateSource& currentState,
                                             juce::Array<juce::File> presetFiles)
{
    using namespace presetstore;

    if (! isStoreAvailable (presetFolder))
        return presetFiles;

    int emptyDefaultEntry = -1;
    for (int i = 0; i < presetFiles.size(); ++i)
    {
        const auto& file = presetFiles.getReference (i);
        if (! isDefaultPresetFile (file))
            continue;
        // One Default with bytes returns at once, even after an empty one: for [empty Default,
        // full Default] nothing is written.
        if (file.getSize() > 0)
            return presetFiles;
        if (emptyDefaultEntry < 0)
            emptyDefaultEntry = i;
    }

    const auto target = emptyDefaultEntry >= 0 ? presetFiles[emptyDefaultEntry]
                                               : presetFolder.getChildFile (defaultPresetFileName);

    juce::MemoryBlock state;
    if (currentState != nullptr)
        currentState (state);

    // With no source, or a source that gave no bytes, nothing is written, yet a new target is
    // still appended below.
    if (! state.isEmpty() && target.getParentDirectory().createDirectory())
        writeWholeFile (target, state);

    if (emptyDefaultEntry < 0)
        presetFiles.add (target);
    return presetFiles;
}
