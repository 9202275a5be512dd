#include "dsp/DelayL.h"

#include "dsp/StkError.h"

namespace stk
{

namespace
{
// 0.001 held in single precision: the standard glide speed of every line.
constexpr double glideTime = static_cast<double> (0.001f);
} // namespace

DelayL::DelayL (DSPContext* context, double delay, unsigned long maxDelay)
    : Filter (context)
{
    if (delay < 0.0 || maxDelay == 0)
        context_->handleError ("DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!",
                               StkError::FUNCTION_ARGUMENT);

    if (delay > static_cast<double> (maxDelay))
        context_->handleError ("DelayL::DelayL: maxDelay must be > than delay argument!",
                               StkError::FUNCTION_ARGUMENT);

    if (inputs_.size() < static_cast<std::size_t> (maxDelay) + 1)
        inputs_.resize (static_cast<std::size_t> (maxDelay) + 1, 1, 0.0);

    inPoint_ = 0;
    targetDelay_.store (delay, std::memory_order_relaxed);

    if (! getGlide())
        setDelay (delay);
}

void DelayL::setOutOfRangeDelay (double d) noexcept
{
    const auto length = static_cast<double> (inputs_.size());
    double outPointer;

    if (d + 1.0 > length)
    {
        context_->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
        outPointer = inPoint_ + 1.0;
        delay_ = length - 1.0;
    }
    else // below zero, or not a number
    {
        context_->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
        outPointer = inPoint_;
        delay_ = 0.0;
    }

    setReadPosition (outPointer, length);
}

void DelayL::setTargetDelay (double d) noexcept
{
    targetDelay_.store (d, std::memory_order_relaxed);

    if (! getGlide())
        setDelay (d);
}

void DelayL::setMaximumDelay (unsigned long maxDelay)
{
    if (maxDelay >= inputs_.size())
    {
        inputs_.resize (static_cast<std::size_t> (maxDelay) + 1, 1, 0.0);
        clearing_ = false; // the new memory is silent throughout
    }
}

void DelayL::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    spec_ = spec;
    smoother_.setSpec (spec);
    smoother_.setTime (glideTime);
}

void DelayL::clear()
{
    Filter::clear();
    clearing_ = false;
}

void DelayL::clearGradually() noexcept
{
    std::fill (outputs_.data(), outputs_.data() + outputs_.size(), 0.0);
    std::fill (lastFrame_.data(), lastFrame_.data() + lastFrame_.size(), 0.0);
    clearing_ = inputs_.size() > 0;
    written_ = 0;
    zeroed_ = 0;
    clearStart_ = inPoint_;
}

void DelayL::continueClearing (std::size_t slots) noexcept
{
    if (! clearing_)
        return;

    // Stale slots run from the writer's position forward; zero them backwards from the slot just
    // before the clear's start, where the writer arrives last.
    const auto length = static_cast<std::uint64_t> (inputs_.size());
    double* memory = inputs_.data();
    std::uint64_t remaining = written_ + zeroed_ < length ? std::min<std::uint64_t> (slots, length - written_ - zeroed_) : 0;
    while (remaining > 0)
    {
        const auto top = (clearStart_ + length - 1 - zeroed_ % length) % length; // next slot, going down
        const auto run = std::min<std::uint64_t> (remaining, top + 1);
        std::fill (memory + (top + 1 - run), memory + top + 1, 0.0);
        zeroed_ += run;
        remaining -= run;
    }
    finishClearingWhenDone();
}

StkFrames& DelayL::tick (StkFrames& frames, unsigned int channel) noexcept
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

} // namespace stk
