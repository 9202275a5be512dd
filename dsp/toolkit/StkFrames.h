#pragma once

#include <cstddef>
#include <cstdint>

// Interleaved buffer of double samples: frame f, channel c lives at index f * channels + c.
// Growing replaces the storage (old content is not kept); shrinking keeps storage and content,
// so a buffer sized once never allocates again at the same or a smaller size.
class StkFrames
{
public:
    StkFrames() noexcept = default;
    StkFrames (std::size_t frames, unsigned int channels);
    StkFrames (double value, std::size_t frames, unsigned int channels);
    ~StkFrames();

    StkFrames (const StkFrames& other);
    StkFrames& operator= (const StkFrames& other);
    StkFrames (StkFrames&& other) noexcept;
    StkFrames& operator= (StkFrames&& other) noexcept;

    void resize (std::size_t frames, unsigned int channels = 1);
    void resize (std::size_t frames, unsigned int channels, double value);

    double& operator[] (std::size_t index) noexcept { return data_[index]; }
    double operator[] (std::size_t index) const noexcept { return data_[index]; }

    double& operator() (std::size_t frame, unsigned int channel) noexcept { return data_[frame * nChannels_ + channel]; }
    double operator() (std::size_t frame, unsigned int channel) const noexcept { return data_[frame * nChannels_ + channel]; }

    double* data() noexcept { return data_; }
    const double* data() const noexcept { return data_; }

    std::size_t frames() const noexcept { return nFrames_; }
    unsigned int channels() const noexcept { return nChannels_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return bufferSize_; }
    bool empty() const noexcept { return size_ == 0; }

private:
    void release() noexcept;

    double* data_ = nullptr;
    std::uint64_t nFrames_ = 0;
    unsigned int nChannels_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t bufferSize_ = 0;
};

namespace stk
{
using ::StkFrames;

// Replaces every sample of one channel of the frames with step (sample), frame by frame; frames
// without that channel are left alone. The per-channel tick of filters and generators.
template <typename Step>
StkFrames& tickChannel (StkFrames& frames, unsigned int channel, Step&& step) noexcept
{
    if (channel >= frames.channels())
        return frames;

    const unsigned int hop = frames.channels();
    double* sample = frames.data() + channel;
    for (std::size_t f = 0; f < frames.frames(); ++f, sample += hop)
        *sample = step (*sample);

    return frames;
}
} // namespace stk
