/*
 * Defines the saturation stage's output scale, its factory and the amount setter that switches
 * between shaping and pass-through.
 */
#include "dsp/K_748.h"

#include <algorithm>
#include <cmath>

const float K_748::outputScale = std::pow (10.0f, -0.2f);

K_748::K_748() noexcept = default;
K_748::~K_748() = default;

std::unique_ptr<K_748> makeK748 (DSPContext*)
{
    return std::make_unique<K_748>();
}

void K_748::setAmount (float v) noexcept
{
    // A NaN fails this test, so it selects pass-through.
    if (v > 0.0001f)
    {
        amount = std::min (1.0f, v);
        active = &shape;
    }
    else
    {
        amount = 0.0f;
        active = &passThrough;
    }
}

bool K_748::isShaping() const noexcept
{
    return active.load() == &shape;
}

void K_748::passThrough (double&, float) noexcept
{
}

void K_748::shape (double& sample, float a) noexcept
{
    const double x = sample;

    float b = static_cast<float> (static_cast<double> (a) * x);
    // The clamp keeps b in -1 ... 1, where each pass stays bounded by the fixed points.
    b = std::clamp (b, -1.0f, 1.0f);

    // Three passes of 1.5 b - 0.5 b^3: slope 3.375 at zero, fixed points at -1, 0 and 1.
    for (int pass = 0; pass < 3; ++pass)
    {
        const float squared = b * b;
        b = static_cast<float> ((1.0 - squared / 3.0) * (1.5 * b));
    }

    const float y = b * outputScale;
    // With a = 1 the dry term is 0, and x = 1 passes through as 1 and ends as outputScale.
    sample = static_cast<double> (y) + static_cast<double> (1.0f - a) * x;
}
