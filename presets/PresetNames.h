#pragma once

#include <juce_core/juce_core.h>

// Names, ids and file-name rules shared by every part of the preset store.
namespace presetstore
{
inline const juce::String presetExtension { ".K746Preset" };
inline const juce::String defaultPresetFileName { "Default" + presetExtension };

inline const juce::String stateRootTag { "K746" };
inline const juce::String settingsChildType { "EXTRA" };
inline const juce::String presetIndexSettingId { "tb_k746_presetindex" };
inline const juce::String presetNameSettingId { "tb_k746_presetname" };

// Length of the extension in characters, counted once.
int presetExtensionLength();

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
