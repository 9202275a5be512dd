#pragma once

#include <juce_core/juce_core.h>

// The shared preset folder below the documents root. Not created here. An invalid root gives an
// invalid folder (juce::File()), and every store function then neither reads nor writes.
juce::File getPresetFolder();

namespace presetstore
{
juce::File presetFolderUnder (const juce::File& documentsRoot);

bool isStoreAvailable (const juce::File& presetFolder);
} // namespace presetstore
