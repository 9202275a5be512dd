#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading and writing preset files. A preset file holds exactly one state blob: the framework's
// binary XML form ("VC2!", length, one-line XML, terminating zero).
namespace presetstore
{
// Null when the bytes are not a state blob or do not hold an XML element.
std::unique_ptr<juce::XmlElement> decodeStateBlob (const juce::MemoryBlock& bytes);

juce::MemoryBlock encodeStateBlob (const juce::XmlElement& state);

// Writes the bytes whole: into a hidden temporary file beside the target, checked and synced, that
// then replaces it, so a reader never sees a half-written preset and a failed write (a full disk,
// a file size limit) leaves the target's bytes as they were. True only when the target now holds
// the bytes. Refuses an empty block (nothing would be written).
bool writeWholeFile (const juce::File& target, const juce::MemoryBlock& bytes);

// Rewrites the target only when the new bytes differ from the bytes just read from it: a file
// whose content is already right is never touched. False only when a needed write failed (the
// file then keeps its bytes).
bool rewriteIfChanged (const juce::File& target, const juce::MemoryBlock& bytesOnDisk,
                       const juce::MemoryBlock& newBytes);

// The name a hidden temporary file of a whole-file write gets: "." + target name + "_temp" +
// hexadecimal digits (+ "_" + digits when that name was taken) + the preset extension.
bool isTemporaryWriteName (const juce::String& fileName);

// A temporary write file that has not been touched for more than a minute: its write was
// interrupted. A younger one may belong to a write still in progress in another instance.
bool isStaleTemporaryWrite (const juce::File& file, juce::Time now);
} // namespace presetstore
