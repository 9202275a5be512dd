/*
 * Implements the preset store's file-name rules: a file's preset name, recognising Default in any
 * case, the ordering key, and the text stored as a preset's index.
 */
#include "presets/PresetNames.h"

namespace presetstore
{
juce::String presetNameOf (const juce::File& presetFile)
{
    const auto fileName = presetFile.getFileName();
    // Strips by length alone, never checking the suffix; a name exactly as long as the extension
    // also gives the empty name.
    const auto nameLength = fileName.length() - Ids::presetExtensionLength;
    return nameLength > 0 ? fileName.substring (0, nameLength) : juce::String();
}

bool isDefaultPresetFile (const juce::File& presetFile)
{
    return presetFile.getFileName().equalsIgnoreCase (defaultPresetFileName);
}

juce::String presetSortKey (const juce::File& presetFile)
{
    const auto fileName = presetFile.getFileName();
    const auto lastDot = fileName.lastIndexOfChar ('.');
    // Requiring lastDot > 0 keeps a name like ".hidden" whole rather than giving an empty key.
    return lastDot > 0 ? fileName.substring (0, lastDot) : fileName;
}

juce::String presetIndexText (int position)
{
    // Position 3, for example, gives "3.0".
    return juce::String (position) + ".0";
}
} // namespace presetstore
