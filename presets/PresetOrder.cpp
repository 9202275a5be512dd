#include "presets/PresetOrder.h"

#include "presets/PresetNames.h"

juce::Array<juce::File> moveDefaultFirst (juce::Array<juce::File> presetFiles)
{
    for (int i = 0; i < presetFiles.size(); ++i)
    {
        if (presetstore::isDefaultPresetFile (presetFiles.getReference (i)))
        {
            presetFiles.swap (0, i);
            break;
        }
    }
    return presetFiles;
}

namespace
{
// Whether the first entry belongs after the second. Keys that differ only in letter case ("alpha"
// and "Alpha") are ordered by their exact file names, so that every listing on every file system
// gives them the same places.
bool belongsAfter (const juce::File& first, const juce::File& second)
{
    const int byKey = presetstore::presetSortKey (first).compareIgnoreCase (presetstore::presetSortKey (second));
    if (byKey != 0)
        return byKey > 0;
    return first.getFileName().compare (second.getFileName()) > 0;
}
} // namespace

juce::Array<juce::File> sortPresetFiles (juce::Array<juce::File> presetFiles)
{
    const int n = presetFiles.size();

    for (int pass = 0; pass < n - 2; ++pass)
        for (int j = 2; j < n; ++j)
            if (belongsAfter (presetFiles.getReference (j - 1), presetFiles.getReference (j)))
                presetFiles.swap (j - 1, j);
    return presetFiles;
}
