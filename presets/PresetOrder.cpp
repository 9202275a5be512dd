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

juce::Array<juce::File> sortPresetFiles (juce::Array<juce::File> presetFiles)
{
    const int n = presetFiles.size();

    for (int pass = 0; pass < n - 2; ++pass)
    {
        for (int j = 2; j < n; ++j)
        {
            const auto previousKey = presetstore::presetSortKey (presetFiles.getReference (j - 1));
            const auto key = presetstore::presetSortKey (presetFiles.getReference (j));
            if (previousKey.compareIgnoreCase (key) >= 0)
                presetFiles.swap (j - 1, j);
        }
    }
    return presetFiles;
}
