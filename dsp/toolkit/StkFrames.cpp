/*
 * Implements the lifetime and sizing of the sample buffer. Constructors, copy and move all go
 * through resize and release, so capacity only ever grows, and a moved-from buffer is left empty
 * with no storage.
 */
#include "dsp/toolkit/StkFrames.h"

#include <algorithm>
#include <utility>

StkFrames::StkFrames (std::size_t frames, unsigned int channels)
{
    resize (frames, channels, 0.0);
}

StkFrames::StkFrames (double value, std::size_t frames, unsigned int channels)
{
    resize (frames, channels, value);
}

StkFrames::~StkFrames()
{
    release();
}

// The member initialisers have already zeroed the pointer and sizes here, so the assignment's
// resize starts from zero capacity.
StkFrames::StkFrames (const StkFrames& other)
{
    *this = other;
}

StkFrames& StkFrames::operator= (const StkFrames& other)
{
    if (this != &other)
    {
        resize (other.nFrames_, other.nChannels_);
        // Only size_ samples are copied. The new buffer's capacity is whatever resize needed, not
        // the source's capacity.
        std::copy (other.data_, other.data_ + other.size_, data_);
    }
    return *this;
}

StkFrames::StkFrames (StkFrames&& other) noexcept
{
    *this = std::move (other);
}

StkFrames& StkFrames::operator= (StkFrames&& other) noexcept
{
    if (this != &other)
    {
        // The source's pointer is nulled by the exchange, so its destructor deletes nothing.
        release();
        data_ = std::exchange (other.data_, nullptr);
        nFrames_ = std::exchange (other.nFrames_, 0);
        nChannels_ = std::exchange (other.nChannels_, 0u);
        size_ = std::exchange (other.size_, 0);
        bufferSize_ = std::exchange (other.bufferSize_, 0);
    }
    return *this;
}

void StkFrames::resize (std::size_t frames, unsigned int channels)
{
    // The product is taken in 64 bits before comparing with capacity.
    const std::uint64_t newSize = static_cast<std::uint64_t> (frames) * channels;

    if (newSize > bufferSize_)
    {
        release();
        // New storage is zero-filled. When the size does not grow, the old samples stay: for
        // example, a capacity of 8 resized to 2 frames by 2 channels keeps all 8 and exposes the
        // first 4.
        data_ = new double[newSize]();
        bufferSize_ = newSize;
    }

    nFrames_ = frames;
    nChannels_ = channels;
    size_ = newSize;
}

void StkFrames::resize (std::size_t frames, unsigned int channels, double value)
{
    resize (frames, channels);
    std::fill (data_, data_ + size_, value);
}

void StkFrames::release() noexcept
{
    delete[] data_;
    data_ = nullptr;
    bufferSize_ = 0;
}
