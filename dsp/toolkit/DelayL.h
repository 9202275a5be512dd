#pragma once

#include "dsp/lanes/DoublePair.h"
#include "dsp/toolkit/Filter.h"
#include "dsp/toolkit/MSmoother.h"
#include "dsp/toolkit/RingCopy.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stk
{
// How many slots of a gradually cleared line its owner zeroes per sample processed or rested
// (besides the one the writer overwrites): an 18-second line is clean within about half a second.
// A line runs sample by sample until it is clean.
constexpr std::size_t clearingSlotsPerSample = 32;

// Delay line with linear interpolation between two stored samples. The memory holds maximum
// delay + 1 samples. With glide on, every tick first moves the delay one smoother step toward the
// target delay, so delay changes bend the pitch instead of jumping. Targets may be set from
// another thread while the line runs.
//
// Stored: the type of the memory. A line whose inputs are all single-precision values keeps
// them exactly in half the memory as float.
//
// Windowed: the delay module's long lines. Their read position is computed exactly as for a
// line of the maximum delay, but the memory may be limited to a shorter reach (setReach).
//
// Any line can be silenced gradually (clearGradually) instead of at once, so that silencing
// seconds of memory never costs one block more than its budget. While it clears, the line runs
// sample by sample: the runs that skip work per tick are for lines that hold their signal.
template <typename Stored, bool Windowed>
class BasicDelayL : public Filter
{
public:
    BasicDelayL (DSPContext* context, double delay = 0.0, unsigned long maxDelay = 4095);
    ~BasicDelayL() override = default;

    // Sets the read position for a delay of d samples. Delays beyond the maximum or below zero
    // are corrected (to the maximum or to zero) and reported as warnings. Not on the audio
    // thread, which never prints: the line's own paths there (glides, targets, settling) correct
    // such delays in the same way without a word, and the sizing calls report a target that does
    // not fit.
    void setDelay (double d) noexcept
    {
        if (! takesDelay (d))
            reportOutOfRangeDelay (d);
        placeDelay (d);
    }
    // Whether setDelay takes d as it is, without correcting it.
    bool takesDelay (double d) const noexcept { return ! (d + 1.0 > static_cast<double> (length_)) && d >= 0.0; }
    double getDelay() const noexcept { return delay_; }

    // With glide off the delay is set at once; with glide on the ticks approach it.
    void setTargetDelay (double d) noexcept
    {
        targetDelay_.store (d, std::memory_order_relaxed);

        if (getGlide())
            return;

        // The same delay set again at every tick (a line its owner sets each sample) keeps the
        // read position moving one slot per tick inside the settled span, as a gliding line does.
        const std::uint32_t in = virtualIn();
        const bool unchanged = d == delay_;
        if (settledTicks (d, in) > 0)
            return;

        placeDelay (d);
        if (unchanged && delay_ == d)
            findSettledSpan (d, in);
    }
    double getTargetDelay() const noexcept { return targetDelay_.load (std::memory_order_relaxed); }

    // Only grows; growing silences the whole line. A target delay that still does not fit is
    // reported here, once: the ticks clamp it silently.
    void setMaximumDelay (unsigned long maxDelay);
    unsigned long getMaximumDelay() const noexcept { return static_cast<unsigned long> (length_ - 1); }

    // Windowed lines: the memory holds delays of up to `reach` samples (never more than the
    // maximum); longer delays read the oldest sample held. Only grows, and growing silences.
    void setReach (unsigned long reach);
    std::size_t getMemorySize() const noexcept { return memory_.size(); }

    // Takes the spec for the glide smoother and gives it its standard speed.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    // Not while the line is ticked. Turning glide on forgets a settled span found without glide:
    // the glide smoother need not sit at that delay.
    void setGlide (bool shouldGlide) noexcept
    {
        if (shouldGlide)
            settledUntil_ = settledFrom_;
        glide_.store (shouldGlide, std::memory_order_relaxed);
    }
    bool getGlide() const noexcept { return glide_.load (std::memory_order_relaxed); }
    // A gliding line reads at its target delay at once, as if it had glided there. Not while the
    // line is ticked.
    void settleGlide() noexcept;
    // Where the glide has brought the delay so far (the delay a gliding line reads at).
    double getGlideDelay() const noexcept { return smoother_.getCurrentValue(); }

    // Silences the memory; positions, delay and glide state are kept.
    void clear() override;

    // The same silence without touching the whole memory at once. From now on every slot not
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

        const auto length = static_cast<long long> (memoryLength_);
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

        return static_cast<double> (memory_[static_cast<std::size_t> (index)]);
    }

    // What tapOut (tapDelay) returned after each of the last `count` ticks, oldest first. The
    // memory still holds all of them while tapDelay + count does not exceed its length.
    // They lie in the memory in at most two pieces: receive (piece, at, n) for each, n samples
    // from `piece` for the outputs at .. at + n - 1. While the line clears, the outputs that read
    // a slot not yet written since come first and are received from a piece of zeros (at most
    // maximumSilentPiece at a time).
    static constexpr int maximumSilentPiece = 256;
    template <typename Receive>
    void forEachHistoryPiece (int tapDelay, int count, Receive&& receive) const noexcept
    {
        jassert (tapDelay >= 0 && count >= 0
                 && static_cast<std::size_t> (tapDelay) + static_cast<std::size_t> (count) <= memoryLength_);

        if (clearing_)
        {
            // Output j read the slot tapDelay older than the sample written by its tick, which
            // was written since the clear when written_ - count + j + 1 > tapDelay.
            static constexpr double silence[maximumSilentPiece] {};
            const auto stale = static_cast<long long> (tapDelay) + count - static_cast<long long> (written_);
            const int silent = static_cast<int> (std::clamp<long long> (stale, 0, count));
            for (int at = 0; at < silent; at += maximumSilentPiece)
                receive (silence, at, std::min (maximumSilentPiece, silent - at));
            if (silent == count)
                return;
            forEachWrittenPiece (tapDelay, count, silent, receive);
            return;
        }

        forEachWrittenPiece (tapDelay, count, 0, receive);
    }

private:
    // The outputs from..count - 1 of forEachHistoryPiece, read from the memory.
    template <typename Receive>
    void forEachWrittenPiece (int tapDelay, int count, int from, Receive&& receive) const noexcept
    {
        const auto length = static_cast<long long> (memoryLength_);
        long long index = static_cast<long long> (inPoint_) - count - tapDelay + from;
        while (index < 0)
            index += length;
        count -= from;

        const int first = static_cast<int> (std::min<long long> (count, length - index));
        receive (memory_.data() + index, from, first);
        if (first < count)
            receive (memory_.data(), from + first, count - first);
    }

public:

    double tick (double input) noexcept
    {
        if (glide_.load (std::memory_order_relaxed))
        {
            // A line that has reached its target keeps its read position moving one slot per
            // tick; recomputing it would give exactly the same slot and fraction for as long as
            // the write position stays inside the settled span (see findSettledSpan).
            // (A span is only recorded with the smoother at the target, and only glideStep moves
            // the smoother, so the target alone tells whether the span still applies.)
            const double target = targetDelay_.load (std::memory_order_relaxed);
            const std::uint32_t in = virtualIn();
            if (settledTicks (target, in) == 0)
                glideStep (target, in);
        }

        return tickWithoutGlide (input);
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) noexcept override;

    // Two lines ticked side by side, `count` times: the same as
    //     for i: inputs = inputFor (i, (first.lastOut(), second.lastOut()));
    //            first.tick (inputs.first()); second.tick (inputs.second());
    // with DoublePair values, for two channels' allpasses around their lines. While both lines
    // stay inside their settled spans the ticks run on local positions, the two reads
    // interpolated in the two lanes.
    template <typename InputFor>
    static void tickEachPair (BasicDelayL& first, BasicDelayL& second, int count, InputFor&& inputFor) noexcept
    {
        static_assert (! Windowed);
        int i = 0;
        // settledGlideTicks() is 0 for a line that clears, so such pairs tick one by one.
        alignas (16) double lanes[2];

        while (i < count)
        {
            const std::uint32_t run = std::min ({ first.settledGlideTicks(), second.settledGlideTicks(),
                                                  static_cast<std::uint32_t> (count - i) });

            if (run == 0)
            {
                inputFor (i, DoublePair::of (first.lastFrame_[0], second.lastFrame_[0])).store (lanes);
                first.tick (lanes[0]);
                second.tick (lanes[1]);
                ++i;
                continue;
            }

            Stored* const memoryA = first.memory_.data();
            Stored* const memoryB = second.memory_.data();
            const std::uint32_t lengthA = first.memoryLength_, lengthB = second.memoryLength_;
            const DoublePair alpha = DoublePair::of (first.alpha_, second.alpha_);
            const DoublePair omAlpha = DoublePair::of (first.omAlpha_, second.omAlpha_);
            std::uint32_t inA = first.inPoint_, inB = second.inPoint_, outA = first.outPoint_, outB = second.outPoint_;
            DoublePair last = DoublePair::of (first.lastFrame_[0], second.lastFrame_[0]);

            for (const int end = i + static_cast<int> (run); i < end;)
            {
                // As many ticks as no position wraps in, without checking; then one that checks.
                const auto room = std::min ({ static_cast<std::uint32_t> (end - i), lengthA - inA, lengthB - inB,
                                              lengthA - 1 - outA, lengthB - 1 - outB });
                for (std::uint32_t j = 0; j < room; ++j, ++i)
                {
                    inputFor (i, last).store (lanes);
                    memoryA[inA + j] = static_cast<Stored> (lanes[0]);
                    memoryB[inB + j] = static_cast<Stored> (lanes[1]);
                    last = DoublePair::of (static_cast<double> (memoryA[outA + j]), static_cast<double> (memoryB[outB + j])) * omAlpha
                           + DoublePair::of (static_cast<double> (memoryA[outA + j + 1]), static_cast<double> (memoryB[outB + j + 1])) * alpha;
                }
                inA += room;
                inB += room;
                outA += room;
                outB += room;
                if (inA == lengthA)
                    inA = 0;
                if (inB == lengthB)
                    inB = 0;
                if (room > 0 || i == end)
                    continue;

                inputFor (i, last).store (lanes);
                memoryA[inA] = static_cast<Stored> (lanes[0]);
                memoryB[inB] = static_cast<Stored> (lanes[1]);
                if (++inA == lengthA)
                    inA = 0;
                if (++inB == lengthB)
                    inB = 0;
                const std::uint32_t nextA = outA + 1 == lengthA ? 0 : outA + 1;
                const std::uint32_t nextB = outB + 1 == lengthB ? 0 : outB + 1;
                last = DoublePair::of (static_cast<double> (memoryA[outA]), static_cast<double> (memoryB[outB])) * omAlpha
                       + DoublePair::of (static_cast<double> (memoryA[nextA]), static_cast<double> (memoryB[nextB])) * alpha;
                outA = nextA;
                outB = nextB;
                ++i;
            }

            first.inPoint_ = inA;
            second.inPoint_ = inB;
            first.outPoint_ = outA;
            second.outPoint_ = outB;
            first.lastFrame_[0] = last.first();
            second.lastFrame_[0] = last.second();
        }
    }

    // Reading ahead: when the next `count` ticks would neither glide nor recompute their read
    // position, and would read only samples written before them (the delay exceeds count), their
    // outputs do not depend on their inputs. Then this writes those outputs, oldest first, and
    // returns true, and the owner hands the ticks' inputs to writeAhead before anything else
    // touches the line. Otherwise nothing changes and it returns false.
    bool readAhead (int count, double* out) const noexcept
    {
        if constexpr (Windowed)
        {
            juce::ignoreUnused (count, out);
            return false;
        }
        else
        {
            if (count <= 0 || settledGlideTicks() < static_cast<std::uint32_t> (count)
                || ! (static_cast<double> (count) < delay_)
                || ! (delay_ + static_cast<double> (count) + 1.0 < static_cast<double> (memoryLength_)))
                return false;

            // In pieces whose slot and next slot run on without wrapping.
            const Stored* memory = memory_.data();
            const std::uint32_t length = memoryLength_;
            const double alpha = alpha_, omAlpha = omAlpha_;
            std::uint32_t slot = outPoint_;
            int i = 0;
            while (i < count)
            {
                if (slot + 1 == length)
                {
                    out[i++] = static_cast<double> (memory[slot]) * omAlpha + static_cast<double> (memory[0]) * alpha;
                    slot = 0;
                    continue;
                }

                const int piece = static_cast<int> (std::min<std::uint32_t> (length - 1 - slot, static_cast<std::uint32_t> (count - i)));
                const Stored* from = memory + slot;
                double* to = out + i;
                for (int j = 0; j < piece; ++j)
                    to[j] = static_cast<double> (from[j]) * omAlpha + static_cast<double> (from[j + 1]) * alpha;
                i += piece;
                slot += static_cast<std::uint32_t> (piece);
            }
            return true;
        }
    }

    // A run of gliding ticks outside the line, read ahead of their inputs (see ModulatedReads.h):
    // it starts from the glide's value and speed and the write position, and leaves the line
    // where the ticks would. The owner then hands the ticks' inputs to writeInputs before anything
    // else touches the line.
    struct GlideRun
    {
        double delay, coefficient, in;
        const Stored* memory;
        std::uint32_t length;
    };
    GlideRun startGlideRun() const noexcept
    {
        return { smoother_.getCurrentValue(), smoother_.getCoefficient(), static_cast<double> (inPoint_), memory_.data(), length_ };
    }
    void finishGlideRun (double delay, double alpha, double omAlpha, std::uint32_t next, double target, double lastOut) noexcept;

    // A run of ticks outside the line, each after its own setTargetDelay (glide off; see BBDelay),
    // starts from the write position and the memory, and leaves the line where the calls would.
    // (A settled span is forgotten: it only spares recomputing a read position that comes out the
    // same.)
    struct ClockedRun
    {
        Stored* memory;
        std::uint32_t in, length;
    };
    // False where the run does not apply: a gliding or a windowed line.
    bool startClockedRun (ClockedRun& run) noexcept
    {
        run = { memory_.data(), inPoint_, memoryLength_ };
        return ! Windowed && ! getGlide() && ! clearing_ && memoryLength_ == length_;
    }
    void finishClockedRun (std::uint32_t in, double delay, double alpha, double omAlpha, std::uint32_t outPoint,
                           double lastOut) noexcept
    {
        inPoint_ = in;
        targetDelay_.store (delay, std::memory_order_relaxed);
        delay_ = delay;
        alpha_ = alpha;
        omAlpha_ = omAlpha;
        outPoint_ = outPoint;
        settledUntil_ = settledFrom_;
        lastFrame_[0] = lastOut;
    }

    // Whether `count` glide steps from the current delay toward targets from lowestTarget to
    // highestTarget only take delays longer than the stretch (no read meets a sample of it) and
    // short enough never to be corrected, up to rounding (hence the margins).
    bool glideStaysInside (int count, double lowestTarget, double highestTarget) const noexcept
    {
        const double lowest = static_cast<double> (count) + 2.0;
        const double highest = static_cast<double> (length_) - 3.0;
        const double current = smoother_.getCurrentValue();
        return ! Windowed && getGlide() && ! clearing_ && memoryLength_ == length_ && count > 0 && current > lowest && current < highest
               && lowestTarget > lowest && highestTarget < highest;
    }

    // The inputs of the ticks of a glide run.
    void writeInputs (int count, const double* in) noexcept
    {
        const std::uint32_t length = memoryLength_;
        copyIntoRing (in, count, memory_.data(), static_cast<int> (length), static_cast<int> (inPoint_));
        inPoint_ = static_cast<std::uint32_t> ((static_cast<std::uint64_t> (inPoint_) + static_cast<std::uint64_t> (count)) % length);
    }

    // The inputs of the ticks read ahead, and the last of their outputs.
    void writeAhead (int count, const double* in, double lastOutput) noexcept
    {
        writeInputs (count, in);
        const std::uint32_t length = memoryLength_;
        outPoint_ = static_cast<std::uint32_t> ((static_cast<std::uint64_t> (outPoint_) + static_cast<std::uint64_t> (count)) % length);
        lastFrame_[0] = lastOutput;
    }

    // `count` ticks in a row, the same as
    //     for i: receive (i, tick (inputFor (i, lastOut())))
    // for inputs that may depend on the line's previous output (an allpass around the line).
    // While a settled line stays inside its settled span the ticks run on local copies of the
    // positions.
    template <typename InputFor, typename Receive>
    void tickEach (int count, InputFor&& inputFor, Receive&& receive) noexcept
    {
        int i = 0;

        while (i < count)
        {
            const std::uint32_t virtualStart = virtualIn();
            const std::uint32_t run = clearing_ ? 0 : std::min (settledGlideTicks(), static_cast<std::uint32_t> (count - i));

            if (run == 0)
            {
                const double out = tick (inputFor (i, lastFrame_[0]));
                receive (i, out);
                ++i;
                continue;
            }

            // Inside the span each tick only moves both positions on by one slot.
            Stored* const memory = memory_.data();
            const std::uint32_t length = memoryLength_;
            const double alpha = alpha_, omAlpha = omAlpha_;
            std::uint32_t in = inPoint_, out = outPoint_;
            double last = lastFrame_[0];

            for (const int end = i + static_cast<int> (run); i < end;)
            {
                // As many ticks as neither position wraps in, without checking; then one that
                // checks.
                const auto room = std::min ({ static_cast<std::uint32_t> (end - i), length - in, length - 1 - out });
                for (std::uint32_t j = 0; j < room; ++j, ++i)
                {
                    memory[in + j] = static_cast<Stored> (inputFor (i, last));
                    last = static_cast<double> (memory[out + j]) * omAlpha + static_cast<double> (memory[out + j + 1]) * alpha;
                    receive (i, last);
                }
                in += room;
                out += room;
                if (in == length)
                    in = 0;
                if (room > 0 || i == end)
                    continue;

                memory[in] = static_cast<Stored> (inputFor (i, last));
                if (++in == length)
                    in = 0;
                const std::uint32_t next = out + 1 == length ? 0 : out + 1;
                last = static_cast<double> (memory[out]) * omAlpha + static_cast<double> (memory[next]) * alpha;
                out = next;
                receive (i, last);
                ++i;
            }

            inPoint_ = in;
            outPoint_ = out;
            lastFrame_[0] = last;

            // The span ends before the full-length write position wraps.
            if constexpr (Windowed)
                virtualIn_ = virtualStart + run == length_ ? 0 : virtualStart + run;
        }
    }

private:
    // setDelay without the report: the common case inline, a correction out of line.
    void placeDelay (double d) noexcept
    {
        if (! takesDelay (d))
        {
            placeOutOfRangeDelay (d);
            return;
        }

        delay_ = d;
        setReadPosition (virtualIn() - d, static_cast<double> (length_));
    }
    void placeOutOfRangeDelay (double d) noexcept;
    void reportOutOfRangeDelay (double d) const noexcept;

    // How many ticks from write position `in` on keep the read position of delay_ without
    // recomputing it, given the target (0 once the target has moved or in has left the span).
    std::uint32_t settledTicks (double target, std::uint32_t in) const noexcept
    {
        return target == delay_ && in - settledFrom_ < settledUntil_ - settledFrom_ ? settledUntil_ - in : 0;
    }

    // The same for a gliding line from now on (0 without glide, and while the line clears).
    std::uint32_t settledGlideTicks() const noexcept
    {
        return glide_.load (std::memory_order_relaxed) && ! clearing_
                   ? settledTicks (targetDelay_.load (std::memory_order_relaxed), virtualIn())
                   : 0;
    }

    void glideStep (double target, std::uint32_t in) noexcept
    {
        const double d = smoother_.getNextValue (target);
        placeDelay (d);
        if (d == target && delay_ == d)
            findSettledSpan (d, in);
    }

    // The read position is in - d rounded to double, wrapped by adding the length when negative.
    // While in - d stays inside one binade (and, wrapped, so does the sum), those roundings
    // shift by whole samples with in: the slot moves by one per tick and the fraction stays
    // bit for bit the same. Records the write positions for which that holds.
    void findSettledSpan (double d, std::uint32_t in) noexcept;
    void resizeMemory();

    // The write position the read position is computed from: the memory's own, or for a
    // windowed line the one a memory of the full length would have.
    std::uint32_t virtualIn() const noexcept
    {
        if constexpr (Windowed)
            return virtualIn_;
        else
            return inPoint_;
    }

    void setReadPosition (double outPointer, double length) noexcept
    {
        while (outPointer < 0.0)
            outPointer += length;

        auto outPoint = static_cast<std::uint32_t> (outPointer);
        alpha_ = outPointer - outPoint;
        omAlpha_ = 1.0 - alpha_;

        if (outPoint == length_)
            outPoint = 0;

        settledUntil_ = settledFrom_;

        if constexpr (Windowed)
        {
            // Map the position on the full-length line to the same age in the memory.
            const std::uint32_t memoryLength = memoryLength_;
            std::uint32_t age = virtualIn_ >= outPoint ? virtualIn_ - outPoint : virtualIn_ + length_ - outPoint;
            age = std::min (age, memoryLength - 1);
            outPoint = inPoint_ >= age ? inPoint_ - age : inPoint_ + memoryLength - age;
        }

        outPoint_ = outPoint;
    }

    double tickWithoutGlide (double input) noexcept
    {
        Stored* memory = memory_.data();
        const std::uint32_t length = memoryLength_;

        // The line's gain is never changed from 1, and x * 1 is x.
        memory[inPoint_] = static_cast<Stored> (input);
        if (++inPoint_ == length)
            inPoint_ = 0;

        if constexpr (Windowed)
            if (++virtualIn_ == length_)
                virtualIn_ = 0;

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
            out = static_cast<double> (memory[outPoint_]) * omAlpha_ + static_cast<double> (memory[next]) * alpha_;
        }

        lastFrame_[0] = out;
        outPoint_ = next;

        return out;
    }

    // A slot holds a sample written since the gradual clear began, or reads as silence.
    double slotWhileClearing (std::uint32_t slot, std::uint32_t length) const noexcept
    {
        const std::uint32_t newest = inPoint_ == 0 ? length - 1 : inPoint_ - 1;
        const std::uint32_t age = newest >= slot ? newest - slot : newest + length - slot;
        return age < written_ ? static_cast<double> (memory_[slot]) : 0.0;
    }

    void finishClearingWhenDone() noexcept
    {
        if (written_ + zeroed_ >= memory_.size())
            clearing_ = false;
    }

    std::vector<Stored> memory_;
    std::uint32_t memoryLength_ = 0; // memory_.size(), kept where the tick reads it
    juce::dsp::ProcessSpec spec_ { 44100.0, 256, 1 };
    bool clearing_ = false;
    std::uint64_t written_ = 0;     // samples written since the gradual clear began
    std::uint64_t zeroed_ = 0;      // slots zeroed from the far end since then
    std::uint32_t clearStart_ = 0;  // the first slot written after the clear began
    std::uint32_t length_ = 0;      // maximum delay + 1: the length the read position wraps at
    std::uint32_t reach_ = 0;       // windowed lines: the longest delay the memory holds
    std::uint32_t inPoint_ = 0;
    std::uint32_t virtualIn_ = 0;   // windowed lines: the write position on a full-length line
    std::uint32_t outPoint_ = 0;
    std::uint32_t settledFrom_ = 0;  // write positions [from, until) keep the read position
    std::uint32_t settledUntil_ = 0; // of delay_ without recomputing it
    double delay_ = 0.0;
    double alpha_ = 0.0;
    double omAlpha_ = 1.0;
    MSmoother smoother_;
    std::atomic<bool> glide_ { false };
    std::atomic<double> targetDelay_ { 0.0 };
};

// The plate's lines and the bucket-brigade feedback line.
using DelayL = BasicDelayL<double, false>;
// The bucket-brigade line, whose inputs are single-precision values.
using SingleDelayL = BasicDelayL<float, false>;
// The delay module's ping-pong and offset lines.
using WindowedDelayL = BasicDelayL<double, true>;

extern template class BasicDelayL<double, false>;
extern template class BasicDelayL<float, false>;
extern template class BasicDelayL<double, true>;

} // namespace stk
