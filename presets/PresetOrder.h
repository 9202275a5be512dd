#pragma once

#include <juce_core/juce_core.h>

// The fixed order of the preset list: the Default preset first, then the others by their sort key
// (file name without extension), compared without regard to case.

// Exchanges the first Default file (any letter case) with entry 0; without one the list is
// unchanged.
juce::Array<juce::File> moveDefaultFirst (juce::Array<juce::File> presetFiles);

// Sorts entries 1 to n-1; entry 0 is never compared or moved. Keys equal without regard to case
// are ordered by their exact file names (by code point), so the order never depends on the
// order in which the directory search found the files.
juce::Array<juce::File> sortPresetFiles (juce::Array<juce::File> presetFiles);
