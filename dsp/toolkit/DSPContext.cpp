/*
 * Keeps each instance's sample rate and tells registered objects when it changes. It holds the
 * client list without duplicates, routes messages by type to printing or throwing, and seeds the
 * noise generator from the clock.
 */
#include "dsp/toolkit/DSPContext.h"

#include "dsp/toolkit/DSPClient.h"
#include "dsp/toolkit/StkError.h"

#include <algorithm>
#include <chrono>
#include <iostream>

void DSPContext::setSampleRate (double rate)
{
    const double old = sampleRate();

    // A NaN, zero or negative rate fails the first test, and an unchanged rate notifies no one.
    if (! (rate > 0.0) || rate == old)
        return;

    srate_.store (rate, std::memory_order_relaxed);

    for (auto* client : clients_)
        client->sampleRateChanged (rate, old);
}

double DSPContext::workingRate() const noexcept
{
    // Example: a divisor of 2 at 48000 gives a working rate of 24000.
    return sampleRate() / static_cast<double> (static_cast<float> (getRateDivisor()));
}

void DSPContext::addClient (stk::DSPClient* client)
{
    if (std::find (clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_back (client);
}

void DSPContext::removeClient (stk::DSPClient* client)
{
    const auto it = std::find (clients_.begin(), clients_.end(), client);

    if (it != clients_.end())
        clients_.erase (it);
}

void DSPContext::handleError (const char* message, int type)
{
    if (type <= stk::StkError::WARNING)
    {
        if (showWarnings_)
            std::cerr << '\n' << message << '\n' << std::endl;
        return;
    }

    if (type == stk::StkError::DEBUG_PRINT)
        return;

    if (printErrors_)
        std::cerr << '\n' << message << '\n' << std::endl;

    throw stk::StkError (message, type);
}

void DSPContext::reseedRandomFromClock() noexcept
{
    if (randomSeedFixed_)
        return;

    const auto seconds = std::chrono::duration_cast<std::chrono::seconds> (
        std::chrono::system_clock::now().time_since_epoch()).count();
    // Only the low 32 bits of the seconds count are kept.
    randomState_ = static_cast<std::uint32_t> (seconds);
}
