#pragma once

#include "presets/DefaultPreset.h"

#include <juce_core/juce_core.h>

// What a new instance does with the preset folder: list it, create the Default preset from the
// instance's current state when it is missing, order the list and write index and name into every
// file. Returns the ordered list (Default first). Without a preset folder it returns an empty list
// and touches nothing. The rewriting, and the removal of stale temporary files before the
// listing, run under the folder's lock and are skipped when another instance holds the lock for
// longer than a start may wait or the lock file cannot be used; a file that cannot be rewritten
// (a full disk) is skipped and keeps its bytes.
juce::Array<juce::File> runConstructionPipeline (const juce::File& presetFolder,
                                                 const CurrentStateSource& currentState);

// What a refresh of the preset bar's list does: under the folder's lock, remove stale temporary
// files, list and order the folder, then write index and name into every file; when the lock is
// busy (or its file unusable) the list comes back without anything removed or rewritten.
juce::Array<juce::File> runRefreshPipeline (const juce::File& presetFolder);

// The state a new instance starts from: the bytes of the list entry that the stored preset index
// names (a setting read as an integer; a missing setting reads as 0). False, with the block
// emptied, when that entry does not exist or cannot be read, or holds no bytes.
bool loadStartPreset (const juce::Array<juce::File>& presetFiles, const juce::var& storedPresetIndex,
                      juce::MemoryBlock& startState);
