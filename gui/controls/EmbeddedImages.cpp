#include "EmbeddedImages.h"

#include <BinaryData.h>

#include <atomic>
#include <thread>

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

juce::Array<juce::Image> decodeInParallel (const juce::StringArray& resourceNames)
{
    std::vector<juce::Image> decoded ((size_t) resourceNames.size());
    std::atomic<int> next { 0 };
    auto worker = [&]
    {
        for (int i = next++; i < resourceNames.size(); i = next++)
            decoded[(size_t) i] = get (resourceNames[i].toRawUTF8());
    };
    const int threads = juce::jlimit (1, 8, juce::jmin ((int) std::thread::hardware_concurrency(), resourceNames.size()));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back (worker);
    worker();
    for (auto& t : pool)
        t.join();

    juce::Array<juce::Image> result;
    for (auto& image : decoded)
        result.add (image);
    return result;
}

juce::StringArray allImageNames()
{
    juce::StringArray names;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String (BinaryData::namedResourceList[i]).endsWith ("_png"))
            names.add (BinaryData::namedResourceList[i]);
    return names;
}

std::thread decodeInBackground (const char* resourceName, juce::Component* owner, std::function<void (const juce::Image&)> done)
{
    juce::Component::SafePointer<juce::Component> safeOwner (owner);
    juce::String name (resourceName);
    return std::thread ([name, safeOwner, done = std::move (done)]
    {
        auto image = get (name.toRawUTF8());
        juce::MessageManager::callAsync ([safeOwner, done, image]
        {
            if (safeOwner != nullptr)
                done (image);
        });
    });
}

const void* faceData() { return BinaryData::UIFONT_medium_ttf; }
size_t faceSize() { return (size_t) BinaryData::UIFONT_medium_ttfSize; }
} // namespace EmbeddedImages
