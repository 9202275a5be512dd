/*
 * Drives a two-number level readout from four polled sources every 50 ms. For each side, the peak
 * is clamped to -60…12 dB. The level gets 3 dB added, is clamped the same way, and is followed by
 * a LevelRamp. A level at or above the ramp's current value jumps there and restarts a one-second
 * hold. Once the hold has run out, the ramp falls a little on each poll. displayMode 1 shows the
 * ramp and any other mode shows the peak. The component repaints only when the text, including its
 * red markers, changes.
 */
#include "IOMeter.h"

void IOMeter::LevelRamp::retarget (float newTarget)
{
    target = newTarget;
    remaining = length;
    if (length <= 0)
    {
        current = target;
        remaining = 0;
        return;
    }
    // Example: going from -20 to -40 over 220 steps gives a step of about -0.091 per step.
    step = (target - current) / (float) length;
}

void IOMeter::LevelRamp::advance (int steps)
{
    // The final advance lands exactly on the target instead of overshooting it.
    if (remaining <= steps)
    {
        current = target;
        remaining = 0;
        return;
    }
    current += (float) steps * step;
    remaining -= steps;
}

IOMeter::IOMeter (Source inLevel, Source inPeak, Source outLevel, Source outPeak)
    : inputLevel (std::move (inLevel)), inputPeak (std::move (inPeak)),
      outputLevel (std::move (outLevel)), outputPeak (std::move (outPeak))
{
    startTimer (pollTimer, 50);
}

IOMeter::~IOMeter()
{
    for (int id : { pollTimer, inputHoldTimer, outputHoldTimer })
        stopTimer (id);
}

void IOMeter::pollSide (const Source& level, const Source& peak, LevelRamp& ramp, float& peakShown, bool& holdOver, int holdTimer)
{
    // A missing source reads as -100, so its side sits at -60.
    const float d = juce::jlimit (-60.0f, 12.0f, (level != nullptr ? level() : -100.0f) + 3.0f);
    peakShown = juce::jlimit (-60.0f, 12.0f, peak != nullptr ? peak() : -100.0f);

    if (ramp.current <= d)
    {
        if (d != ramp.target)
            ramp.retarget (d);
        // Since 300 steps is more than the ramp length of 220, a rise reaches its target within
        // the same poll.
        ramp.advance (300);
        holdOver = false;
        // Restarting the hold timer on every rise means the fall begins one second after the last
        // rise.
        startTimer (holdTimer, 1000);
    }
    else if (holdOver)
    {
        if (d != ramp.target)
            ramp.retarget (d);
        // The ramp covers 20 of its 220 steps per poll, so a fall toward a target that stays the
        // same takes 11 polls, about 550 ms.
        ramp.advance (20);
    }
}

void IOMeter::timerCallback (int id)
{
    if (id == inputHoldTimer || id == outputHoldTimer)
    {
        // The hold is one-shot: it stays over until the next rise restarts it.
        stopTimer (id);
        (id == inputHoldTimer ? inputHoldOver : outputHoldOver) = true;
        return;
    }
    if (id != pollTimer)
        return;

    pollSide (inputLevel, inputPeak, inputRamp, inputPeakShown, inputHoldOver, inputHoldTimer);
    pollSide (outputLevel, outputPeak, outputRamp, outputPeakShown, outputHoldOver, outputHoldTimer);
    // Repainted when what it shows changes: a number at its one decimal, or a colour.
    if (const auto shown = shownReading(); shown != painted)
    {
        painted = shown;
        repaint();
    }
}

juce::String IOMeter::shownReading() const
{
    // The "!" marks stand for the red colour, so a change of colour alone still repaints.
    return juce::String (shownInput(), 1) + (inputPeakShown >= 0.0f ? "!" : "") + "|"
           + juce::String (shownOutput(), 1) + (outputPeakShown >= 0.0f ? "!" : "");
}

void IOMeter::paint (juce::Graphics& g)
{
    g.setFont (juce::Font ((float) getHeight() * 0.9f).withHorizontalScale (0.8f));
    const int w = getWidth(), h = getHeight();

    g.setColour (inputPeakShown >= 0.0f ? juce::Colours::red : juce::Colours::white);
    g.drawText (juce::String (shownInput(), 1), 0, 0, (int) (0.4f * (float) w), h, juce::Justification::centred, true);
    g.setColour (outputPeakShown >= 0.0f ? juce::Colours::red : juce::Colours::white);
    g.drawText (juce::String (shownOutput(), 1), (int) (0.6f * (float) w), 0, (int) (0.4f * (float) w), h, juce::Justification::centred, true);
}
