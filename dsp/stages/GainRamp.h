#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// A linear gain that any thread may set and that the audio thread applies once per block as a
// straight ramp from the gain reached at the end of the previous block, so changes never step.
class GainRamp
{
public:
    GainRamp() noexcept = default;

    // Any thread: the gain to reach by the end of the next block. No clamping.
    void setTarget (float gain) noexcept;

    // Constructing or preparing thread: the next block gets this gain (0 ... 100) without a ramp.
    void setImmediate (float gain) noexcept;

    // Not while a block is processed: the next block starts at the target without a ramp.
    void settle() noexcept { previous.store (target.load (std::memory_order_relaxed), std::memory_order_relaxed); }

    double getTarget() const noexcept { return target.load (std::memory_order_relaxed); }
    double getPrevious() const noexcept { return previous.load (std::memory_order_relaxed); }

    // Audio thread, once per block on the whole buffer.
    void apply (juce::AudioBuffer<double>& buffer) noexcept;

private:
    std::atomic<double> target { 1.0 };
    std::atomic<double> previous { 1.0 };
    static_assert (std::atomic<double>::is_always_lock_free);
};
