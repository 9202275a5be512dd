#pragma once

#include <juce_core/juce_core.h>

// The preset files of the folder, in the order the directory search gives them. Hidden files
// (names beginning with ".") are never presets; stale temporary files of interrupted writes are
// deleted on the way. A missing folder, or no folder at all (no documents root), gives an empty
// list and touches nothing.
juce::Array<juce::File> listPresetFiles (const juce::File& presetFolder);
