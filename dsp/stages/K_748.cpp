/*
 * Creates the saturation stage and records its setting: setAmount stores the amount and picks
 * shaping or pass-through, and the inline processing calls branch on that choice.
 */
#include "dsp/stages/K_748.h"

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
    if (v > 0.0001f)
    {
        amount = std::min (1.0f, v);
        shaping = true;
    }
    else
    {
        amount = 0.0f;
        shaping = false;
    }
}

bool K_748::isShaping() const noexcept
{
    return shaping.load();
}
