/*
 * Blinks a lamp at a period, in seconds, that it polls every 100 ms. Two one-shot timers alternate
 * to start and end each lit phase. A 30 ms fade timer then moves a 0…1000 brightness toward its
 * target: 100 steps in all, 40 per tick, plus one per paint. Paint draws the off image first and
 * lays the lit image over it at brightness / 1000 opacity. Periods under 0.1 s hold the lamp fully
 * lit.
 */
#include "Lamp.h"

#include "EmbeddedImages.h"

Lamp::Lamp (std::function<float()> source) : periodSource (std::move (source))
{
    offImage = EmbeddedImages::get ("Lamp_0_png");
    litImage = EmbeddedImages::get ("Lamp_1_png");
    setName ("Lamp");
    brightness.reset (1000.0, 0.1);
    brightness.setCurrentAndTargetValue (0.0);
    startTimer (pollTimer, 100);
    startTimer (fadeTimer, 30);
}

Lamp::~Lamp()
{
    for (int id : { pollTimer, lightOnTimer, lightOffTimer, fadeTimer })
        stopTimer (id);
}

float Lamp::dutyShift (double t)
{
    // The shift is 0.5 at a period of 0.1 s and 0 at 3 s, and it goes negative above 3 s.
    return 0.5f - ((float) t - 0.1f) * 0.5f / 2.9f;
}

// Timer periods are whole milliseconds and never below 1: very long periods would otherwise ask
// for negative on-times.
int Lamp::onTimeMs (double t)
{
    // Example: a 0.1 s period gives 75 ms on and 25 ms off, while a 3 s period gives 1500 ms on
    // and 1500 ms off.
    return juce::jmax (1, (int) ((1.0f + dutyShift (t)) * (float) t * 1000.0f * 0.5f));
}

int Lamp::offTimeMs (double t)
{
    return juce::jmax (1, (int) ((1.0f - dutyShift (t)) * (float) t * 1000.0f * 0.5f));
}

void Lamp::timerCallback (int id)
{
    switch (id)
    {
        case pollTimer:
        {
            const float v = periodSource != nullptr ? periodSource() : -1.0f;
            // A period that is no positive number cannot be blinked: keep the last one.
            if (! std::isfinite (v) || v <= 0.0f || (double) v == period)
                return;
            period = v;
            if (period < 0.1)
            {
                stopTimer (lightOnTimer);
                stopTimer (lightOffTimer);
                brightness.setTargetValue (1000.0);
                repaint();
            }
            else
            {
                // After a new period, the lamp waits half a period before its next lit phase.
                startTimer (lightOnTimer, juce::jmax (1, (int) (period * 1000.0 * 0.5)));
            }
            break;
        }

        case lightOnTimer:
            if (brightness.getTargetValue() != 1000.0)
                brightness.setTargetValue (1000.0);
            stopTimer (lightOnTimer);
            startTimer (lightOffTimer, onTimeMs (period));
            break;

        case lightOffTimer:
            if (brightness.getTargetValue() != 0.0)
                brightness.setTargetValue (0.0);
            stopTimer (lightOffTimer);
            startTimer (lightOnTimer, offTimeMs (period));
            break;

        case fadeTimer:
            // Jumping 40 steps at a time lets a full fade finish in about three ticks.
            brightness.skip (40);
            // Repainted while it fades, and once more when it has settled at another level.
            if (brightness.isSmoothing() || brightness.getCurrentValue() != paintedLevel)
                repaint();
            break;

        default:
            break;
    }
}

void Lamp::paint (juce::Graphics& g)
{
    const double level = brightness.getNextValue();
    // Stored so that the fade timer can tell when the lamp has settled at a level that is not the
    // one last painted.
    paintedLevel = level;
    const auto bounds = getLocalBounds().toFloat();
    if (offImage.isValid())
        g.drawImage (offImage, bounds, juce::RectanglePlacement::stretchToFit);
    if (litImage.isValid())
    {
        g.setOpacity ((float) (level / 1000.0));
        g.drawImage (litImage, bounds, juce::RectanglePlacement::stretchToFit);
    }
}
