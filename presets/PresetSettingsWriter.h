#pragma once

#include <juce_core/juce_core.h>

// Keeps the preset index and preset name settings inside every preset file in step with the
// ordered list. A file that cannot be read or decoded is left exactly as it is. A decodable file
// is encoded anew (also when its root is not the state type, then without any edit) and written
// back only when the bytes changed. Each rewritten file is synced before it replaces the old one;
// the folder is synced once after the last rewrite of a call, not after every file, so that
// re-indexing a large folder costs one sync per changed file and one for the folder.

// Every index setting of each file gets the file's position in the list ("0.0", "1.0", ...), a
// file without one gets none; every name setting gets the preset name taken from its file name, a
// file without one gets one appended. One batch, with one sync of the folder at its end: the
// re-indexing of a start, of a list refresh and of the refresh after Save As.
juce::Array<juce::File> writePresetIndicesAndNames (juce::Array<juce::File> presetFiles);
