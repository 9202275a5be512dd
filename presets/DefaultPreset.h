#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Fills the block with the instance's current state blob (the processor's getStateInformation).
using CurrentStateSource = std::function<void (juce::MemoryBlock&)>;

// Makes sure the folder holds a usable Default preset. When the list holds a Default file (in any
// letter case) with content, the list comes back unchanged. An empty Default file counts as
// missing and is written again in place; with none at all, "Default.K746Preset" is written into
// the folder (created when missing) and appended to the list, also when the write failed. The
// state is written whole through a temporary file, never as an empty file first.
juce::Array<juce::File> ensureDefaultPreset (const juce::File& presetFolder,
                                             const CurrentStateSource& currentState,
                                             juce::Array<juce::File> presetFiles);
