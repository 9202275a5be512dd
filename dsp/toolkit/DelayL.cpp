#include "dsp/toolkit/DelayL.h"

#include "dsp/lanes/DoublePair.h"
#include "dsp/toolkit/StkError.h"
#include "dsp/toolkit/ZeroFill.h"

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
void BasicDelayL<Stored, Windowed>::placeOutOfRangeDelay (double d) noexcept
{
    const auto length = static_cast<double> (length_);
    double outPointer;

    if (d + 1.0 > length)
    {
        outPointer = virtualIn() + 1.0;
        delay_ = length - 1.0;
    }
    else // below zero, or not a number
    {
        outPointer = virtualIn();
        delay_ = 0.0;
    }

    setReadPosition (outPointer, length);
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::reportOutOfRangeDelay (double d) const noexcept
{
    if (d + 1.0 > static_cast<double> (length_))
        context_->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
    else
        context_->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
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

    const double target = targetDelay_.load (std::memory_order_relaxed);
    if (! takesDelay (target))
        reportOutOfRangeDelay (target);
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
    smoother_.setSpec (spec, MSmoother::Pace::perSample);
    smoother_.setTime (glideTime);
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::settleGlide() noexcept
{
    if (! getGlide())
        return;

    const double target = targetDelay_.load (std::memory_order_relaxed);
    smoother_.setCurrentValue (target);
    placeDelay (target);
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
    std::fill (outputs_.data(), outputs_.data() + outputs_.size(), 0.0);
    std::fill (lastFrame_.data(), lastFrame_.data() + lastFrame_.size(), 0.0);
    clearing_ = ! memory_.empty();
    written_ = 0;
    zeroed_ = 0;
    clearStart_ = inPoint_;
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
        zeroFill (memory + (top + 1 - run), static_cast<std::size_t> (run));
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
        placeDelay (smoother_.getNextValue (targetDelay_.load (std::memory_order_relaxed)));

    const unsigned int hop = frames.channels();
    double* sample = frames.data() + channel;

    for (std::size_t f = 0; f < frames.frames(); ++f, sample += hop)
        *sample = tickWithoutGlide (*sample);

    return frames;
}

template <typename Stored, bool Windowed>
void BasicDelayL<Stored, Windowed>::finishGlideRun (double delay, double alpha, double omAlpha, std::uint32_t next,
                                                    double target, double lastOut) noexcept
{
    smoother_.setCurrentValue (delay);
    delay_ = delay;
    alpha_ = alpha;
    omAlpha_ = omAlpha;
    outPoint_ = next;
    settledUntil_ = settledFrom_;
    targetDelay_.store (target, std::memory_order_relaxed);
    lastFrame_[0] = lastOut;
}

template class BasicDelayL<double, false>;
template class BasicDelayL<float, false>;
template class BasicDelayL<double, true>;

} // namespace stk
