#pragma once

#include "dsp/Filter.h"
#include "dsp/MSmoother.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace stk
{

// Delay line with linear interpolation between two stored samples. The memory is the filter's
// past-inputs buffer, maximum delay + 1 samples long. With glide on, every tick first moves the
// delay one smoother step toward the target delay, so delay changes bend the pitch instead of
// jumping. Targets may be set from another thread while the line runs.
class DelayL : public Filter
{
public:
    DelayL (DSPContext* context, double delay = 0.0, unsigned long maxDelay = 4095);
    ~DelayL() override = default;

    // Sets the read position for a delay of d samples. Delays beyond the memory or below zero
    // are corrected (to the maximum or to zero) and reported as warnings. A gliding line calls
    // this on every tick, so the common case is inline.
    void setDelay (double d) noexcept
    {
        const auto length = static_cast<double> (inputs_.size());

        if (d + 1.0 > length || ! (d >= 0.0))
        {
            setOutOfRangeDelay (d);
            return;
        }

        delay_ = d;
        setReadPosition (inPoint_ - d, length);
    }
    double getDelay() const noexcept { return delay_; }

    // With glide off the delay is set at once; with glide on the ticks approach it.
    void setTargetDelay (double d) noexcept;
    double getTargetDelay() const noexcept { return targetDelay_.load (std::memory_order_relaxed); }

    // Only grows; growing silences the whole line.
    void setMaximumDelay (unsigned long maxDelay);
    unsigned long getMaximumDelay() const noexcept { return static_cast<unsigned long> (inputs_.size() - 1); }

    // Takes the spec for the glide smoother and gives it its standard speed.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void setGlide (bool shouldGlide) noexcept { glide_.store (shouldGlide, std::memory_order_relaxed); }
    bool getGlide() const noexcept { return glide_.load (std::memory_order_relaxed); }

    // Silences the memory; positions, delay and glide state are kept.
    void clear() override;

    // The same silence without touching the whole memory at once: from now on every slot not
    // written since reads as zero, and continueClearing zeroes the rest a slice at a time from
    // the far end, while the writer overwrites it from the near end. The output is exactly that
    // of clear(). Audio thread.
    void clearGradually() noexcept;
    // Zeroes up to `slots` more of the memory not yet overwritten; call once per block.
    void continueClearing (std::size_t slots) noexcept;
    bool isClearing() const noexcept { return clearing_; }

    // The sample written tapDelay + 1 ticks ago (0 gives the latest one).
    double tapOut (int tapDelay) const noexcept
    {
        if (clearing_ && static_cast<std::uint64_t> (tapDelay) >= written_)
            return 0.0;

        const auto length = static_cast<long long> (inputs_.size());
        long long index = static_cast<long long> (inPoint_) - tapDelay - 1;

        // Taps shorter than the line need at most one wrap; only others pay for a division.
        if (index < 0)
            index += length;

        if (index < 0 || index >= length)
        {
            index %= length;
            if (index < 0)
                index += length;
        }

        return inputs_[static_cast<std::size_t> (index)];
    }

    double tick (double input) noexcept
    {
        if (glide_.load (std::memory_order_relaxed))
            setDelay (smoother_.getNextValue (targetDelay_.load (std::memory_order_relaxed)));

        return tickWithoutGlide (input);
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;

private:
    void setOutOfRangeDelay (double d) noexcept;

    void setReadPosition (double outPointer, double length) noexcept
    {
        while (outPointer < 0.0)
            outPointer += length;

        outPoint_ = static_cast<std::uint32_t> (outPointer);
        alpha_ = outPointer - outPoint_;
        omAlpha_ = 1.0 - alpha_;

        if (outPoint_ == inputs_.size())
            outPoint_ = 0;
    }

    double tickWithoutGlide (double input) noexcept
    {
        double* memory = inputs_.data();
        const auto length = static_cast<std::uint32_t> (inputs_.size());

        memory[inPoint_] = input * gain_;
        if (++inPoint_ == length)
            inPoint_ = 0;

        const std::uint32_t next = outPoint_ + 1 == length ? 0 : outPoint_ + 1;
        double out;
        if (clearing_)
        {
            ++written_;
            out = slotWhileClearing (outPoint_, length) * omAlpha_ + slotWhileClearing (next, length) * alpha_;
            finishClearingWhenDone();
        }
        else
        {
            out = memory[outPoint_] * omAlpha_ + memory[next] * alpha_;
        }

        lastFrame_[0] = out;
        if (++outPoint_ == length)
            outPoint_ = 0;

        return out;
    }

    // A slot holds a sample written since the gradual clear began, or reads as silence.
    double slotWhileClearing (std::uint32_t slot, std::uint32_t length) const noexcept
    {
        const std::uint32_t newest = inPoint_ == 0 ? length - 1 : inPoint_ - 1;
        const std::uint32_t age = newest >= slot ? newest - slot : newest + length - slot;
        return age < written_ ? inputs_[slot] : 0.0;
    }

    void finishClearingWhenDone() noexcept
    {
        if (written_ + zeroed_ >= inputs_.size())
            clearing_ = false;
    }

    juce::dsp::ProcessSpec spec_ { 44100.0, 256, 1 };
    bool clearing_ = false;
    std::uint64_t written_ = 0;     // samples written since the gradual clear began
    std::uint64_t zeroed_ = 0;      // slots zeroed from the far end since then
    std::uint32_t clearStart_ = 0;  // the first slot written after the clear began
    std::uint32_t inPoint_ = 0;
    std::uint32_t outPoint_ = 0;
    double delay_ = 0.0;
    double alpha_ = 0.0;
    double omAlpha_ = 1.0;
    MSmoother smoother_;
    std::atomic<bool> glide_ { false };
    std::atomic<double> targetDelay_ { 0.0 };
};

} // namespace stk
