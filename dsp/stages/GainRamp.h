#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// A linear gain that any thread may set and that the audio thread applies as a straight ramp
// from the gain reached so far, so changes never step. A ramp lasts what 512 samples last at
// 48 kHz, whatever the block size: it runs on across blocks shorter than that, and a block longer
// than that holds the new gain after it. A target that arrives while a ramp runs starts a new
// ramp from where the running one has got to.
//
// The gains step as juce::AudioBuffer::applyGainRamp steps them (single-precision ends, a double
// increment added once per sample), so a ramp that starts with a block and spans exactly that
// block gives that function's samples bit for bit.
class GainRamp
{
public:
    GainRamp() noexcept = default;

    // Not while a block is processed: ramps started from now on take 512 samples at 48 kHz and
    // as long in whole samples at this rate (at least one). Until it is called, a ramp spans the
    // block it starts in.
    void setSampleRate (double sampleRate) noexcept;
    int getRampLength() const noexcept { return rampLength.load (std::memory_order_relaxed); }

    // Any thread: the gain to ramp to. No clamping.
    void setTarget (float gain) noexcept;

    // Constructing or preparing thread: the next block gets this gain (0 ... 100) without a ramp.
    void setImmediate (float gain) noexcept;

    // Not while a block is processed: the next sample is at the target, no ramp in flight.
    void settle() noexcept;

    double getTarget() const noexcept { return target.load (std::memory_order_relaxed); }
    // The gain the next block starts from: the target once a ramp has ended.
    double getPrevious() const noexcept { return previous.load (std::memory_order_relaxed); }

    // Audio thread, once per block on the whole buffer.
    void apply (juce::AudioBuffer<double>& buffer) noexcept;

    // A ramp lasts what this many samples last at this rate.
    static constexpr double referenceRate = 48000.0;
    static constexpr int referenceLength = 512;

private:
    void startRamp (double end, int length) noexcept;

    std::atomic<double> target { 1.0 };
    std::atomic<double> previous { 1.0 };
    std::atomic<int> rampLength { 0 }; // 0: the block the ramp starts in
    std::atomic<bool> jumpPending { false };
    static_assert (std::atomic<double>::is_always_lock_free);

    // The audio thread's ramp: the gain of the next sample, where the ramp ends (the held gain
    // when none runs), its step per sample and the samples it has left.
    double gain = 1.0;
    double rampEnd = 1.0;
    double increment = 0.0;
    int remaining = 0;
};
