#pragma once

#include "core/Identifiers.h"

#include <juce_core/juce_core.h>

// File-name rules shared by every part of the preset store.
namespace presetstore
{
inline const juce::String defaultPresetFileName { "Default" + Ids::presetExtension };

// The preset name of a file: its file name without the extension's number of characters at the
// end. A file name shorter than the extension gives the empty name.
juce::String presetNameOf (const juce::File& presetFile);

// True for the Default preset in any letter case of its file name.
bool isDefaultPresetFile (const juce::File& presetFile);

// The key by which presets are ordered: the file name without its last extension; a file name
// without a dot, or whose only dot is its first character, is its own key.
juce::String presetSortKey (const juce::File& presetFile);

// The text a preset file keeps under the index setting: the position as a whole number with ".0".
juce::String presetIndexText (int position);
} // namespace presetstore
