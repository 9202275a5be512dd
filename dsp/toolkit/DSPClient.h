#pragma once

// dsp/toolkit: the building blocks the modules are made of: the per-instance context and the base of
// every DSP object, delay lines, filters, the sine oscillator and noise, smoothers and one-poles,
// and small helpers (ring copies, zero fills, relaxed atomics).

#include "dsp/toolkit/DSPContext.h"

namespace stk
{

// Base of every DSP object that holds the instance's context. The context is not owned.
class DSPClient
{
public:
    explicit DSPClient (DSPContext* context) noexcept : context_ (context) {}
    virtual ~DSPClient() = 0;

    DSPClient (const DSPClient&) = delete;
    DSPClient& operator= (const DSPClient&) = delete;

    // Called by the context, in order of registration, after its sample rate changed.
    virtual void sampleRateChanged (double newRate, double oldRate) { (void) newRate; (void) oldRate; }

    DSPContext* getContext() const noexcept { return context_; }

protected:
    DSPContext* context_;
};

inline DSPClient::~DSPClient() = default;

} // namespace stk
