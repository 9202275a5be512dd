#pragma once

#include <atomic>
#include <cstdint>

// Timing of a module flush, counted in the audio processed, so that an offline render, which runs
// many times faster than real time, hears the steps where playback does. The owner performs the
// first step itself at once, on whatever thread asks for the flush (possibly the audio thread),
// and calls request(), which only bumps an atomic. The audio thread then calls advance() before
// each stretch it processes and performs the step it returns: the first timed step repeats the
// mute, the second restores the settings. A request made while a sequence runs restarts it. When
// the host stops calling the block function, the count waits where it stopped.
class FlushSequence
{
public:
    enum class Step
    {
        none,
        repeatMute,
        restore
    };

    FlushSequence (double firstStepSeconds, double secondStepSeconds) noexcept
        : firstStep (firstStepSeconds), secondStep (secondStepSeconds) {}

    // Any thread, real-time safe.
    void request() noexcept { generation.fetch_add (1, std::memory_order_release); }

    // Not while a stretch is processed (a prepare): true from a request until its restore step
    // has been returned.
    bool isRunning() const noexcept
    {
        return generation.load (std::memory_order_acquire) != handledGeneration || stepsDone < 2;
    }

    // Audio thread, before a stretch of numSamples at sampleRate is processed. Returns the step
    // that is due after the audio processed since the request (a request seen here starts the
    // count at this stretch), at most one per call; when both are due at once, only the restore.
    Step advance (int numSamples, double sampleRate) noexcept
    {
        const auto current = generation.load (std::memory_order_acquire);
        if (current != handledGeneration)
        {
            handledGeneration = current;
            processedSeconds = 0.0;
            stepsDone = 0;
        }

        if (stepsDone >= 2)
            return Step::none;

        Step step = Step::none;
        // A hair of tolerance: the sum of many stretches may fall short of a step's time by a
        // rounding error where the exact samples reach it.
        const double elapsed = processedSeconds + 1.0e-9;
        if (elapsed >= secondStep)
        {
            stepsDone = 2;
            step = Step::restore;
        }
        else if (stepsDone == 0 && elapsed >= firstStep)
        {
            stepsDone = 1;
            step = Step::repeatMute;
        }

        if (numSamples > 0 && sampleRate > 0.0)
            processedSeconds += static_cast<double> (numSamples) / sampleRate;
        return step;
    }

private:
    const double firstStep, secondStep;
    std::atomic<std::uint32_t> generation { 0 };

    // Owned by the audio thread.
    std::uint32_t handledGeneration = 0;
    double processedSeconds = 0.0;
    int stepsDone = 2;
};
