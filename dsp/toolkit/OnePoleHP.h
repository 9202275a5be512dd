#pragma once

#include "dsp/toolkit/DSPClient.h"

#include <atomic>

// One-pole high-pass in single precision: the input minus an internal one-pole low-pass,
//   low := (1 - a) x + (a low),
// with 1 - a and the sum in double, the product a low in single precision and the new low
// rounded to single precision. The coefficient is stored in single precision and may be set
// from another thread while the audio thread steps the filter.
class OnePoleHP : public stk::DSPClient
{
public:
    explicit OnePoleHP (DSPContext* context) noexcept : DSPClient (context) {}
    ~OnePoleHP() override = default;

    void setCoefficient (double newA) noexcept { a.store (static_cast<float> (newA), std::memory_order_relaxed); }
    float getCoefficient() const noexcept { return a.load (std::memory_order_relaxed); }

    void setState (float newState) noexcept { state = newState; }
    float getState() const noexcept { return state; }

    float tick (float x) noexcept
    {
        const float coefficient = a.load (std::memory_order_relaxed);
        const float feedback = coefficient * state;
        state = static_cast<float> ((1.0 - static_cast<double> (coefficient)) * static_cast<double> (x)
                                    + static_cast<double> (feedback));
        return x - state;
    }

private:
    std::atomic<float> a { 1.0f };
    float state = 0.0f;
};
