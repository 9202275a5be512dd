#include "EmbeddedImages.h"

#include <BinaryData.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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
    juce::Image image; // written by the decoder before `done`, read by the owners after it
};

namespace
{
// One thread for the whole module, started on first use and joined when the module is unloaded.
// A resource asked for again while its decode is queued or running joins that decode: editors
// opened together share one decoded strip instead of each holding its own.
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

    // The decode of `data` that someone still waits for, or a new one queued.
    std::shared_ptr<PendingImage::State> request (const void* data, int size)
    {
        std::shared_ptr<PendingImage::State> job;
        {
            const std::lock_guard<std::mutex> hold (lock);
            inFlight.erase (std::remove_if (inFlight.begin(), inFlight.end(), [] (const auto& e) { return e.second.expired(); }),
                            inFlight.end());
            for (const auto& entry : inFlight)
                if (entry.first == data)
                    if ((job = entry.second.lock()) != nullptr)
                        return job;

            job = std::make_shared<PendingImage::State>();
            job->data = data;
            job->size = size;
            jobs.push_back (job);
            // Kept until nobody holds the decode any more: a request arriving after the decode
            // finished, but before any owner has put the image into the cache, still joins it.
            inFlight.emplace_back (data, job);
            if (! worker.joinable())
                worker = std::thread ([this] { run(); });
        }
        wake.notify_one();
        return job;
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
                // Nobody holds it any more: its owners went before it started. Decided and dropped
                // under the lock, so that no request joins it between this check and the skip.
                if (job.use_count() == 1)
                {
                    job.reset();
                    continue;
                }
            }
            // The format decoder only, not the image cache: the cache belongs to the message thread.
            job->image = juce::ImageFileFormat::loadFrom (job->data, (size_t) job->size);
            job->done = true;
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<PendingImage::State>> jobs;
    std::vector<std::pair<const void*, std::weak_ptr<PendingImage::State>>> inFlight;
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
    {
        // The owners of a shared decode take it one after another: the first puts it into the cache.
        if (auto cached = juce::ImageCache::getFromHashCode (cacheKeyOf (state->data)); cached.isValid())
            image = cached;
        else
            juce::ImageCache::addImageToCache (image, cacheKeyOf (state->data));
    }
    state.reset();
    return image;
}

PendingImage decodeInBackground (const char* resourceName)
{
    PendingImage pending;
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    juce::Image cached;
    if (data != nullptr && size > 0)
    {
        cached = juce::ImageCache::getFromHashCode (cacheKeyOf (data));
        if (! cached.isValid())
        {
            pending.state = backgroundDecoder().request (data, size);
            return pending;
        }
    }
    // Decoded already, or nothing to decode (an empty image): ready at once.
    pending.state = std::make_shared<PendingImage::State>();
    pending.state->data = data;
    pending.state->size = size;
    pending.state->image = cached;
    pending.state->done = true;
    return pending;
}

const void* faceData() { return BinaryData::UIFONT_medium_ttf; }
size_t faceSize() { return (size_t) BinaryData::UIFONT_medium_ttfSize; }
} // namespace EmbeddedImages
