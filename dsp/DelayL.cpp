#include "dsp/DelayL.h"

#include "dsp/DoublePair.h"
#include "dsp/LaneSmoother.h"
#include "dsp/StkError.h"

#include <algorithm>

namespace stk
{

namespace
{
// 0.001 held in single precision: the standard glide speed of every line.
constexpr double glideTime = static_cast<double> (0.001f);
} // namespace

template <typename Stored, bool Windowed>
BasicDelayL<Stored, Windowed>::BasicDelayL (DSPContext* context, double delay, unsigned long maxDelay)
    : Filter (context)
{
    if (delay < 0.0 || maxDelay == 0)
        context_->handleError ("DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!",
                               StkError::FUNCTION_ARGUMENT);

    if (delay > static_cast<double> (maxDelay))
        context_->handleError ("DelayL::DelayL: maxDelay must be > than delay argument!",
                               StkError::FUNCTION_ARGUMENT);

    length_ = static_cast<std::uint32_t> (maxDelay) + 1;
    reach_ = static_cast<std::uint32_t> (maxDelay);
    resizeMemory();

    inPoint_ = 0;
    targetDelay_.store (delay, std::memory_order_relaxed);

    if (! getGlide())
        setDelay (delay);
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::resizeMemory()
{
    // A windowed line keeps its reach and one slot more, so that the oldest sample it may read
    // is never the one being written.
    const std::size_t size = Windowed ? std::min<std::size_t> (length_, std::size_t (reach_) + 2) : length_;

    settledUntil_ = settledFrom_;

    if (size != memory_.size())
    {
        memory_.assign (size, Stored (0));
        memoryLength_ = static_cast<std::uint32_t> (size);
        clearing_ = false; // the new memory is silent throughout
        inPoint_ %= static_cast<std::uint32_t> (size);
        outPoint_ %= static_cast<std::uint32_t> (size);
    }
}

namespace
{
// The exponent of the highest set bit: 2^k <= x < 2^(k+1), for x >= 1.
inline std::int64_t binade (std::uint64_t x) noexcept
{
    return 63 - __builtin_clzll (x);
}
} // namespace

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::findSettledSpan (double d, std::uint32_t in) noexcept
{
    // All bounds in whole samples: with D = floor (d), in - d lies in (in - D - 1, in - D].
    const auto length = static_cast<std::int64_t> (length_);
    const auto whole = static_cast<std::int64_t> (d);
    const auto now = static_cast<std::int64_t> (in);
    std::int64_t until = now;

    if (now >= whole + 2)
    {
        // Not wrapped: in - d stays in [2^k, 2^(k+1)) while in < D + 2^(k+1), and the write
        // position must not wrap.
        const auto k = binade (static_cast<std::uint64_t> (now - whole - 1));
        until = std::min (whole + (std::int64_t (2) << k), length);
    }
    else if (now < whole)
    {
        // Wrapped: |in - d| lies in [D - in, D - in + 1) and stays in [2^k, 2^(k+1)) while
        // D - in >= 2^k; the sum with the length lies in [B - 1, B], B = length - D + in, and
        // stays in [2^m, 2^(m+1)) while B < 2^(m+1).
        const auto distance = whole - now;
        const auto k = binade (static_cast<std::uint64_t> (distance));
        const auto sum = length - distance;
        if (sum >= 2)
        {
            const auto m = binade (static_cast<std::uint64_t> (sum - 1));
            until = std::min (whole - (std::int64_t (1) << k) + 1, (std::int64_t (2) << m) - length + whole);
        }
    }

    settledFrom_ = in;
    settledUntil_ = static_cast<std::uint32_t> (std::max (until, now));
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::setOutOfRangeDelay (double d) noexcept
{
    const auto length = static_cast<double> (length_);
    double outPointer;

    if (d + 1.0 > length)
    {
        context_->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
        outPointer = virtualIn() + 1.0;
        delay_ = length - 1.0;
    }
    else // below zero, or not a number
    {
        context_->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
        outPointer = virtualIn();
        delay_ = 0.0;
    }

    setReadPosition (outPointer, length);
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::setMaximumDelay (unsigned long maxDelay)
{
    if (maxDelay >= length_)
    {
        length_ = static_cast<std::uint32_t> (maxDelay) + 1;
        memory_.clear(); // growing silences the whole line
        resizeMemory();
    }
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::setReach (unsigned long reach)
{
    if (Windowed && reach > reach_)
    {
        reach_ = static_cast<std::uint32_t> (reach);
        memory_.clear();
        resizeMemory();
    }
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    spec_ = spec;
    smoother_.setSpec (spec);
    smoother_.setTime (glideTime);
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::clear()
{
    Filter::clear();
    std::fill (memory_.begin(), memory_.end(), Stored (0));
    clearing_ = false;
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::clearGradually() noexcept
{
    if constexpr (! Windowed)
    {
        clear();
    }
    else
    {
        std::fill (outputs_.data(), outputs_.data() + outputs_.size(), 0.0);
        std::fill (lastFrame_.data(), lastFrame_.data() + lastFrame_.size(), 0.0);
        clearing_ = ! memory_.empty();
        written_ = 0;
        zeroed_ = 0;
        clearStart_ = inPoint_;
    }
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::continueClearing (std::size_t slots) noexcept
{
    if (! clearing_)
        return;

    // Stale slots run from the writer's position forward; zero them backwards from the slot just
    // before the clear's start, where the writer arrives last.
    const auto length = static_cast<std::uint64_t> (memory_.size());
    Stored* memory = memory_.data();
    std::uint64_t remaining = written_ + zeroed_ < length ? std::min<std::uint64_t> (slots, length - written_ - zeroed_) : 0;
    while (remaining > 0)
    {
        const auto top = (clearStart_ + length - 1 - zeroed_ % length) % length; // next slot, going down
        const auto run = std::min<std::uint64_t> (remaining, top + 1);
        std::fill (memory + (top + 1 - run), memory + top + 1, Stored (0));
        zeroed_ += run;
        remaining -= run;
    }
    finishClearingWhenDone();
}

template <typename Stored, bool Windowed>
StkFrames& BasicDelayL<Stored, Windowed>::tick (StkFrames& frames, unsigned int channel) noexcept
{
    if (channel >= frames.channels())
        return frames;

    if (getGlide())
        setDelay (smoother_.getNextValue (targetDelay_.load (std::memory_order_relaxed)));

    const unsigned int hop = frames.channels();
    double* sample = frames.data() + channel;

    for (std::size_t f = 0; f < frames.frames(); ++f, sample += hop)
        *sample = tickWithoutGlide (*sample);

    return frames;
}

template <typename Stored, bool Windowed>
bool BasicDelayL<Stored, Windowed>::readAheadGliding (BasicDelayL& first, BasicDelayL& second, int count,
                                                      const double* firstTargets, const double* secondTargets,
                                                      double* firstOut, double* secondOut) noexcept
{
    if constexpr (Windowed)
    {
        juce::ignoreUnused (first, second, count, firstTargets, secondTargets, firstOut, secondOut);
        return false;
    }
    else
    {
        // Every delay of the glide lies between the smoother's value and the targets (up to
        // rounding, hence the margins): longer than the stretch, so that no read meets a sample
        // of the stretch, and short enough never to be corrected.
        const auto fits = [count] (const BasicDelayL& line, const double* targets) noexcept
        {
            const double lowest = static_cast<double> (count) + 2.0;
            const double highest = static_cast<double> (line.length_) - 3.0;
            const double current = line.smoother_.getCurrentValue();
            if (! line.getGlide() || line.memoryLength_ != line.length_ || count <= 0
                || ! (current > lowest && current < highest))
                return false;
            for (int i = 0; i < count; ++i)
                if (! (targets[i] > lowest && targets[i] < highest))
                    return false;
            return true;
        };

        if (! fits (first, firstTargets) || ! fits (second, secondTargets))
            return false;

        const Stored* memoryA = first.memory_.data();
        const Stored* memoryB = second.memory_.data();
        const std::uint32_t lengthA = first.length_, lengthB = second.length_;
        const DoublePair lengths = DoublePair::of (static_cast<double> (lengthA), static_cast<double> (lengthB));
        const DoublePair zero = DoublePair::zero(), one = DoublePair::both (1.0);

        LaneSmoother<DoublePair> smoother { DoublePair::of (first.smoother_.getCurrentValue(), second.smoother_.getCurrentValue()),
                                            DoublePair::of (first.smoother_.getCoefficient(), second.smoother_.getCoefficient()) };
        DoublePair in = DoublePair::of (static_cast<double> (first.inPoint_), static_cast<double> (second.inPoint_));
        DoublePair d = zero, alpha = zero, omAlpha = zero;
        std::uint32_t nextA = 0, nextB = 0;
        alignas (16) double lanes[2];
        const double* const targets[] { firstTargets, secondTargets };
        double* const outs[] { firstOut, secondOut };

        for (int i = 0; i < count; ++i)
        {
            // The glide step and the read position of setDelay: in - d, plus the length when
            // negative (the delay is shorter than the length, so once is enough).
            d = smoother.step (lanesAt<DoublePair> (targets, i));
            DoublePair position = in - d;
            position = whereGreater (zero, position, position + lengths, position);

            position.store (lanes);
            std::uint32_t slotA = static_cast<std::uint32_t> (lanes[0]);
            std::uint32_t slotB = static_cast<std::uint32_t> (lanes[1]);
            alpha = position - DoublePair::of (static_cast<double> (slotA), static_cast<double> (slotB));
            omAlpha = one - alpha;
            if (slotA == lengthA)
                slotA = 0;
            if (slotB == lengthB)
                slotB = 0;

            // The tick's read.
            nextA = slotA + 1 == lengthA ? 0 : slotA + 1;
            nextB = slotB + 1 == lengthB ? 0 : slotB + 1;
            const DoublePair out = DoublePair::of (static_cast<double> (memoryA[slotA]), static_cast<double> (memoryB[slotB])) * omAlpha
                                   + DoublePair::of (static_cast<double> (memoryA[nextA]), static_cast<double> (memoryB[nextB])) * alpha;
            spreadAt (out, outs, i);

            // The write position moves on, wrapping at the length.
            in = in + one;
            in = whereEqual (in, lengths, zero, in);
        }

        const auto finish = [] (BasicDelayL& line, double delay, double a, double omA, std::uint32_t next,
                                double target, double lastOut) noexcept
        {
            line.smoother_.setCurrentValue (delay);
            line.delay_ = delay;
            line.alpha_ = a;
            line.omAlpha_ = omA;
            line.outPoint_ = next;
            line.settledUntil_ = line.settledFrom_;
            line.targetDelay_.store (target, std::memory_order_relaxed);
            line.lastFrame_[0] = lastOut;
        };
        finish (first, d.first(), alpha.first(), omAlpha.first(), nextA, firstTargets[count - 1], firstOut[count - 1]);
        finish (second, d.second(), alpha.second(), omAlpha.second(), nextB, secondTargets[count - 1], secondOut[count - 1]);
        return true;
    }
}

template class BasicDelayL<double, false>;
template class BasicDelayL<float, false>;
template class BasicDelayL<double, true>;

} // namespace stk
