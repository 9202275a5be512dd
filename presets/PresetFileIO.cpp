/*
 * Converts between XML state and the binary blob of a preset file, writes blobs through the
 * durable replace, and recognises the hidden temporary files that such writes leave. When memory
 * runs out, decode gives null and encode gives an empty block. writeWholeFile refuses an empty
 * block, so a failed encode cannot empty a preset.
 */
#include "presets/PresetFileIO.h"

#include "presets/PresetNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <new>

namespace presetstore
{
std::unique_ptr<juce::XmlElement> decodeStateBlob (const juce::MemoryBlock& bytes)
{
    // getXmlFromBinary takes an int size, so a block too large for the cast below is refused
    // rather than passed on.
    if (bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return nullptr;
    try
    {
        return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

juce::MemoryBlock encodeStateBlob (const juce::XmlElement& state)
{
    try
    {
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (state, bytes);
        return bytes;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

bool writeWholeFile (const juce::File& target, const juce::MemoryBlock& bytes, FolderSync folderSync)
{
    // An empty block is never a preset: writing it would only empty the file.
    if (bytes.isEmpty() || target == juce::File())
        return false;
    return replaceFileDurably (target, bytes.getData(), bytes.getSize(), folderSync);
}

bool isTemporaryWriteName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (Ids::presetExtension))
        return false;

    // The stem lies between the leading dot and the extension. The current form is exactly "temp_"
    // followed by 16 lower-case hexadecimal digits.
    const auto stem = fileName.substring (1, fileName.length() - Ids::presetExtensionLength);
    // The shape temporaryWriteName gives.
    if (stem.startsWith ("temp_") && stem.length() == 5 + 16 && stem.substring (5).containsOnly ("0123456789abcdef"))
        return true;

    // The form of older versions, which left such files behind too.
    const auto marker = stem.lastIndexOf ("_temp");
    if (marker < 0)
        return false;

    // For the stem "name_tempA1F_2" the tail is "A1F_2": "A1F" is the hex part and "2" the
    // collision number, so it matches. For "name_temp" the hex part is empty, so it does not.
    const auto tail = stem.substring (marker + 5);
    const auto hexDigits = tail.upToFirstOccurrenceOf ("_", false, false);
    if (hexDigits.isEmpty() || ! hexDigits.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    if (! tail.containsChar ('_'))
        return true;

    const auto collisionNumber = tail.fromFirstOccurrenceOf ("_", false, false);
    return collisionNumber.isNotEmpty() && collisionNumber.containsOnly ("0123456789");
}

bool isStaleTemporaryWrite (const juce::File& file, juce::Time now)
{
    // A name of either temporary form counts only when the file's modification time is more than
    // one minute before the given now.
    return isTemporaryWriteName (file.getFileName())
        && file.getLastModificationTime() < now - juce::RelativeTime::minutes (1.0);
}
} // namespace presetstore
