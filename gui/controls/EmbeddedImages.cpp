#include "EmbeddedImages.h"

#include <BinaryData.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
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

struct PendingImage::State
{
    const void* data = nullptr;
    int size = 0;
    std::atomic<bool> done { false };
    juce::Image image; // written by the decoder before `done`, read by the owner after it
};

namespace
{
// One thread for the whole module, started on first use and joined when the module is unloaded.
class BackgroundDecoder
{
public:
    ~BackgroundDecoder()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            stopping = true;
        }
        wake.notify_one();
        if (worker.joinable())
            worker.join();
    }

    void add (std::shared_ptr<PendingImage::State> job)
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            jobs.push_back (std::move (job));
            if (! worker.joinable())
                worker = std::thread ([this] { run(); });
        }
        wake.notify_one();
    }

private:
    void run()
    {
        for (;;)
        {
            std::shared_ptr<PendingImage::State> job;
            {
                std::unique_lock<std::mutex> hold (lock);
                wake.wait (hold, [this] { return stopping || ! jobs.empty(); });
                if (stopping)
                    return;
                job = std::move (jobs.front());
                jobs.pop_front();
            }
            // Nobody holds it any more: its owner went before it started.
            if (job.use_count() == 1)
                continue;
            // The format decoder only, not the image cache: the cache belongs to the message thread.
            job->image = juce::ImageFileFormat::loadFrom (job->data, (size_t) job->size);
            job->done = true;
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<PendingImage::State>> jobs;
    bool stopping = false;
    std::thread worker;
};

BackgroundDecoder& backgroundDecoder()
{
    static BackgroundDecoder decoder;
    return decoder;
}

// The image cache's key for an image decoded from memory, as getFromMemory computes it.
juce::int64 cacheKeyOf (const void* data) { return (juce::int64) (juce::pointer_sized_int) data; }
} // namespace

bool PendingImage::isReady() const
{
    return state != nullptr && state->done;
}

juce::Image PendingImage::take()
{
    if (! isReady())
        return {};
    auto image = state->image;
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, cacheKeyOf (state->data));
    state.reset();
    return image;
}

PendingImage decodeInBackground (const char* resourceName)
{
    PendingImage pending;
    pending.state = std::make_shared<PendingImage::State>();
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    pending.state->data = data;
    pending.state->size = size;
    if (data == nullptr || size <= 0)
    {
        pending.state->done = true; // nothing to decode: an empty image
        return pending;
    }
    if (auto cached = juce::ImageCache::getFromHashCode (cacheKeyOf (data)); cached.isValid())
    {
        pending.state->image = cached;
        pending.state->done = true;
        return pending;
    }
    backgroundDecoder().add (pending.state);
    return pending;
}

const void* faceData() { return BinaryData::UIFONT_medium_ttf; }
size_t faceSize() { return (size_t) BinaryData::UIFONT_medium_ttfSize; }
} // namespace EmbeddedImages
