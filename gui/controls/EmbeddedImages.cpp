#include "EmbeddedImages.h"

#include <BinaryData.h>

namespace EmbeddedImages
{
juce::Image get (const char* resourceName)
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

juce::Array<juce::Image> cutFrames (const juce::Image& strip, int count)
{
    juce::Array<juce::Image> frames;
    const int frameHeight = strip.isValid() && count > 0 ? strip.getHeight() / count : 0;
    for (int i = 0; i < count; ++i)
        frames.add (frameHeight > 0 ? strip.getClippedImage ({ 0, i * frameHeight, strip.getWidth(), frameHeight })
                                    : juce::Image());
    return frames;
}

const void* faceData() { return BinaryData::UIFONT_medium_ttf; }
size_t faceSize() { return (size_t) BinaryData::UIFONT_medium_ttfSize; }
} // namespace EmbeddedImages
