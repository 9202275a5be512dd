#pragma once

#include "dsp/toolkit/DSPClient.h"

#include <atomic>

// One-pole low-pass in double precision: state := (1 - a) x + a state. The owner computes
// a = exp(-2 pi fc / rate); with a = 1 the state holds forever. The coefficient may be set from
// another thread while the audio thread steps the filter.
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (DSPContext* context) noexcept : DSPClient (context) {}
    ~OnePoleLP() override = default;

    void setCoefficient (double newA) noexcept { a.store (newA, std::memory_order_relaxed); }
    double getCoefficient() const noexcept { return a.load (std::memory_order_relaxed); }

    void setState (double newState) noexcept { state = newState; }
    double getState() const noexcept { return state; }

    double tick (double x) noexcept
    {
        const double coefficient = a.load (std::memory_order_relaxed);
        state = (1.0 - coefficient) * x + coefficient * state;
        return state;
    }

private:
    std::atomic<double> a { 1.0 };
    double state = 0.0;
};
