#pragma once

#include "platform/DurableFileWrite.h"

#include <juce_core/juce_core.h>

#include <memory>

// Reading and writing preset files. A preset file holds exactly one state blob: the framework's
// binary XML form ("VC2!", length, one-line XML, terminating zero). Every read of a preset goes
// through readWholeFile (platform/WholeFileRead.h), which another instance replacing the file
// cannot make fail or tear.
namespace presetstore
{
// Null when the bytes are not a state blob or do not hold an XML element, or there is no memory
// for the element.
std::unique_ptr<juce::XmlElement> decodeStateBlob (const juce::MemoryBlock& bytes);

// Empty when there is no memory for the blob; writeWholeFile refuses an empty block.
juce::MemoryBlock encodeStateBlob (const juce::XmlElement& state);

// Writes the bytes whole: into a hidden temporary file beside the target, checked and synced, that
// then replaces it, so a reader never sees a half-written preset and a failed write (a full disk,
// a file size limit) leaves the target's bytes as they were. True only when the target now holds
// the bytes. Refuses an empty block (nothing would be written). A single write syncs the folder
// after it; a batch of rewrites leaves that to its end (FolderSync::byCaller).
bool writeWholeFile (const juce::File& target, const juce::MemoryBlock& bytes,
                     FolderSync folderSync = FolderSync::afterWrite);

// Whether a file name is one a hidden temporary file of a whole-file write gets: today's
// ".temp_" + 16 hexadecimal digits + the preset extension, or the form older versions left behind,
// "." + target name + "_temp" + hexadecimal digits (+ "_" + digits when that name was taken) + the
// preset extension.
bool isTemporaryWriteName (const juce::String& fileName);

// A temporary write file that has not been touched for more than a minute: its write was
// interrupted. A younger one may belong to a write still in progress in another instance.
bool isStaleTemporaryWrite (const juce::File& file, juce::Time now);
} // namespace presetstore
