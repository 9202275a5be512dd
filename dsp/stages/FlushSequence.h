#pragma once

#include <atomic>
#include <cstdint>

// Timing of a module flush: the owner performs the first step itself at once, on whatever thread
// asks for the flush (possibly the audio thread), and calls request(), which only stores atomics.
// A message-thread timer then calls poll() with the current time and performs the step it returns:
// the first timed step repeats the mute, the second restores the settings. A request made while a
// sequence runs restarts it from the new time.
class FlushSequence
{
public:
    enum class Step
    {
        none,
        repeatMute,
        restore
    };

    FlushSequence (double firstStepDelayMs, double secondStepDelayMs) noexcept
        : firstDelayMs (firstStepDelayMs), secondDelayMs (secondStepDelayMs) {}

    // Any thread, real-time safe.
    void request (double nowMs) noexcept
    {
        requestTimeMs.store (nowMs, std::memory_order_relaxed);
        generation.fetch_add (1, std::memory_order_release);
    }

    // Message thread only. Returns at most one step per call; when both deadlines have passed
    // (the timer was held up), only the restore is returned.
    Step poll (double nowMs) noexcept
    {
        const auto current = generation.load (std::memory_order_acquire);
        if (current != handledGeneration)
        {
            handledGeneration = current;
            startMs = requestTimeMs.load (std::memory_order_relaxed);
            stepsDone = 0;
        }

        if (stepsDone >= 2)
            return Step::none;

        const double elapsed = nowMs - startMs;
        if (elapsed >= secondDelayMs)
        {
            stepsDone = 2;
            return Step::restore;
        }
        if (stepsDone == 0 && elapsed >= firstDelayMs)
        {
            stepsDone = 1;
            return Step::repeatMute;
        }
        return Step::none;
    }

    // Message thread: true while a requested sequence has not been restored yet.
    bool isRunning() const noexcept
    {
        return generation.load (std::memory_order_acquire) != handledGeneration || stepsDone < 2;
    }

private:
    const double firstDelayMs, secondDelayMs;
    std::atomic<double> requestTimeMs { 0.0 };
    std::atomic<std::uint32_t> generation { 0 };

    // Owned by the polling thread.
    std::uint32_t handledGeneration = 0;
    double startMs = 0.0;
    int stepsDone = 2;
};
