#include "dsp/DuckCompressor.h"

#include <algorithm>
#include <cmath>

DuckCompressor::DuckCompressor() noexcept = default;

void DuckCompressor::update() noexcept
{
    detector.setTimes (attack, release);
}

void DuckCompressor::prepare (double sampleRate) noexcept
{
    detector.prepare (sampleRate, attack, release);
}

float DuckCompressor::gainFromDecibels (float dB) noexcept
{
    if (dB != lastGainDb)
    {
        lastGainDb = dB;
        lastGain = std::pow (10.0f, dB * 0.05f);
    }
    return lastGain;
}

double DuckCompressor::processSample (double key, double x) noexcept
{
    const double meanSquare = detector.process (key * key);

    const double level = std::sqrt (meanSquare);
    double levelDb = -100.0;
    if (level != 0.0)
        levelDb = std::max (-100.0, 20.0 * std::log10 (level));

    const double kneeWidth = knee;
    const float o = static_cast<float> (1.0 / ratio - 1.0);
    const float m = static_cast<float> (kneeWidth / 2.0);
    const float diff = static_cast<float> (levelDb - threshold);

    switch (mode.load())
    {
        case duck:
        {
            float r;
            if (diff <= -m)
                r = 0.0f;
            else if (diff <= m)
                r = static_cast<float> ((diff + m) * (diff + m) * (o / 2.0f) / kneeWidth);
            else
                r = diff * o;

            return r > -100.0f ? x * static_cast<double> (gainFromDecibels (r)) : 0.0;
        }

        case kcud:
        {
            float t;
            if (diff < -m)
                t = diff * o;
            else if (diff < m)
                t = static_cast<float> ((diff - m) * (diff - m) * (-o / 2.0f) / kneeWidth);
            else
                t = 0.0f;

            return x / static_cast<double> (gainFromDecibels (t));
        }

        case gate:
        {
            float t;
            if (diff < -m)
                t = 5.0f * o * diff;
            else if (diff < m)
                t = static_cast<float> ((diff - m) * (diff - m) * (-2.5f * o) / kneeWidth);
            else
                t = 0.0f;

            return x / static_cast<double> (gainFromDecibels (t));
        }

        default:
            return x;
    }
}
