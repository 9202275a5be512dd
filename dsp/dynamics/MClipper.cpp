#include "dsp/dynamics/MClipper.h"

#include <algorithm>
#include <cmath>

double MClipper::levelFromDecibels (double dB) noexcept
{
    return dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
}

void MClipper::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const double thresholdDb = threshold;
    const double kneeDb = knee;

    const double c = levelFromDecibels (thresholdDb);
    const double o = levelFromDecibels (thresholdDb - kneeDb / 2.0);
    const double r = levelFromDecibels (thresholdDb + kneeDb / 2.0);

    // Both knee edges at or below -100 dB collapse the knee to a point; it would divide by zero.
    const bool useKnee = soft && kneeDb > 0.0 && r > o;
    const float ceiling = static_cast<float> (c);
    const float kneeStart = static_cast<float> (o);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    double* const* channels = buffer.getArrayOfWritePointers();

    // Where no sample lies in the knee, clamping is all there is to do.
    bool kneeReached = false;
    if (useKnee)
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                kneeReached |= o <= channels[ch][i] && channels[ch][i] <= r;

    if (! kneeReached)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            double* x = channels[ch];
            for (int i = 0; i < numSamples; ++i)
                x[i] = std::clamp (x[i], -c, c);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const double x = channels[ch][i];
            double f = std::clamp (x, -c, c);

            if (useKnee && o <= x && x <= r)
            {
                // Quadratic Bezier through o, c, c: starts at o, ends at c, never exceeds c.
                const float t = static_cast<float> ((x - o) / (r - o));
                const float v = (ceiling - kneeStart) * t + kneeStart;
                f = (ceiling - v) * t + v;
            }

            channels[ch][i] = f;
        }
    }
}
