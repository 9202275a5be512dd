/*
 * A tap-tempo pad. Each press stamps the clock and adds the time since the last tap to a running
 * average, which is written to the target slider in milliseconds or in beats per minute. A
 * sequence ends once no tap comes within its window. The same timers also step the pad's glow
 * toward its target, with a repaint on each step.
 */
#include "Tapping.h"

#include "EmbeddedImages.h"
#include "ProportionalHit.h"

Tapping::Tapping (juce::Slider* targetSlider, bool useMilliseconds)
    : target (targetSlider), msMode (useMilliseconds)
{
    litImage = EmbeddedImages::get ("Tapping_1_png");
    glow.setSpec ({ 44100.0, 1024, 1 });
    glow.setTime (0.1);
    // The glow starts lit, so on the first timer steps it fades out toward glowTarget.
    glow.setCurrentValue (1.0); // a new pad starts lit and fades out
    startTimer (glowTimer, 25);
}

Tapping::~Tapping()
{
    stopTimer (sequenceTimer);
    stopTimer (glowTimer);
}

void Tapping::mouseDown (const juce::MouseEvent&)
{
    glowTarget = 1.0f;
    tap (clockMs());
}

void Tapping::mouseUp (const juce::MouseEvent&)
{
    glowTarget = 0.0f;
}

void Tapping::tap (double now)
{
    // A previousTap of 0 means no sequence is running. The first tap only opens a window of 3.5 s
    // for the second.
    if (previousTap == 0.0)
    {
        previousTap = now;
        startTimer (sequenceTimer, 3500);
        return;
    }

    // A clock that stands still or runs backwards gives no tempo.
    const double interval = now - previousTap;
    if (interval <= 0.0)
        return;

    intervalCount += 1;
    intervalSum += interval;
    averageInterval = intervalSum / intervalCount;

    // Clock readings are treated as milliseconds. An average of 500 gives 500 ms, or 60 / 0.5 =
    // 120 BPM.
    const float result = msMode ? (float) averageInterval : 60.0f / ((float) averageInterval / 1000.0f);
    if (auto* t = target.getComponent())
        t->setValue (result, juce::sendNotification);

    // The window is 1.5 times the average and at least 1 ms, so an average of 500 allows 750 ms
    // for the next tap.
    startTimer (sequenceTimer, juce::jmax (1, (int) (averageInterval * 1.5)));
    previousTap = now;
}

// Resets everything, so the next tap starts a new average.
void Tapping::endSequence()
{
    stopTimer (sequenceTimer);
    previousTap = 0.0;
    intervalSum = 0.0;
    averageInterval = 0.0;
    intervalCount = 0;
}

void Tapping::timerCallback (int id)
{
    if (id == sequenceTimer)
        endSequence();

    // Runs on every tick, including the one that ends a sequence. Repainting stops once the glow
    // reaches its target.
    const double now = glow.getNextValue (glowTarget);
    if (now != (double) glowTarget)
        repaint();
}

bool Tapping::hitTest (int x, int y)
{
    // The pad answers clicks only inside its proportional rectangle, so clicks outside it pass
    // through.
    return insideProportions (x, y, getWidth(), getHeight(), hitX, hitY, hitWidth, hitHeight);
}

void Tapping::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto base = EmbeddedImages::get ("Tapping_0_png");
    if (base.isValid())
        g.drawImage (base, bounds, juce::RectanglePlacement::stretchToFit);
    if (litImage.isValid())
    {
        g.setOpacity ((float) glow.getCurrentValue());
        g.drawImage (litImage, bounds, juce::RectanglePlacement::stretchToFit);
    }
}
