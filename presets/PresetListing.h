#pragma once

#include <juce_core/juce_core.h>

// The preset files of the folder, in the order the directory search gives them. Hidden files
// (names beginning with ".") are never presets. A missing folder, or no folder at all (no
// documents root), gives an empty list. Reads only.
juce::Array<juce::File> listPresetFiles (const juce::File& presetFolder);

// Deletes the stale temporary files of interrupted writes from the folder. Only for a step that
// holds the folder's lock: without it, what looks stale may be another writer's file.
void removeStaleTemporaryWrites (const juce::File& presetFolder);
