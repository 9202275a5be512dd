#include "dsp/DuckCompressor.h"

#include "dsp/QuickDecibels.h"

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

float DuckCompressor::gainOf (float dB) noexcept
{
    const float z = dB * 0.05f;
    // Outside the quick path's range, or where its estimate lies too near a rounding boundary
    // (within 0.025 of a float step; the library's powf strays from the nearest float only
    // within 0.002 of one), the library decides.
    if (std::abs (z) <= 5.0f)
    {
        const double estimate = quickdb::powerOfTen (static_cast<double> (z));
        float gain;
        if (quickdb::roundsClearly (estimate, 3.0e-9 * estimate, gain))
            return gain;
    }
    return std::pow (10.0f, z);
}

float DuckCompressor::gainFromDecibels (float dB) noexcept
{
    if (dB != lastGainDb)
    {
        lastGainDb = dB;
        lastGain = gainOf (dB);
    }
    return lastGain;
}

float DuckCompressor::decibelsAboveThreshold (double meanSquare, double threshold) noexcept
{
    const double level = std::sqrt (meanSquare);

    // Below 0.99999e-5 twenty times the logarithm lies under -100 by far more than its error.
    if (level < 0.99999e-5)
        return static_cast<float> (-100.0 - threshold);

    float diff;
    if (level < 1.0e30)
    {
        const double levelDb = quickdb::decibels (level);
        if (levelDb > -99.99999 && quickdb::roundsClearly (levelDb - threshold, 1.0e-9, diff))
            return diff;
    }

    double levelDb = -100.0;
    if (level != 0.0)
        levelDb = std::max (-100.0, 20.0 * std::log10 (level));
    return static_cast<float> (levelDb - threshold);
}

DuckCompressor::Settings DuckCompressor::readSettings() const noexcept
{
    const double kneeWidth = knee;
    return { threshold, kneeWidth, static_cast<float> (1.0 / ratio - 1.0), static_cast<float> (kneeWidth / 2.0), mode };
}

double DuckCompressor::processSample (double key, double x) noexcept
{
    return scale (readSettings(), detector.process (key * key), x);
}

void DuckCompressor::processBlock (const double* key, double* x, int numSamples) noexcept
{
    const auto settings = readSettings();
    for (int i = 0; i < numSamples; ++i)
        x[i] = scale (settings, detector.process (key[i] * key[i]), x[i]);
}

double DuckCompressor::scale (const Settings& settings, double meanSquare, double x) noexcept
{
    const double kneeWidth = settings.kneeWidth;
    const float o = settings.o;
    const float m = settings.m;
    const float diff = decibelsAboveThreshold (meanSquare, settings.threshold);

    switch (settings.mode)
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
