/*
 * Shows a one-line notice over a parent as a three-stage animation driven by three timers of one
 * MultiTimer. Fade-in ticks every 25 ms raise alpha by 0.2, one 4-second hold tick follows, then
 * fade-out ticks lower alpha until the notice is hidden. paintOverChildren draws only while shown
 * and records the box it painted, so each tick repaints just that area.
 */
#include "ToastMessage.h"

ToastMessage::ToastMessage()
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
}

ToastMessage::~ToastMessage()
{
    for (int id : { fadeInTimer, holdTimer, fadeOutTimer })
        stopTimer (id);
}

void ToastMessage::showToast (const juce::String& newText, juce::Component& parent)
{
    parent.addAndMakeVisible (this);
    setBounds (parent.getLocalBounds());
    shown = true;
    text = newText;

    // A notice shown again while the last one holds or fades restarts cleanly from where it is;
    // a fade-out left running would fight the fade-in forever.
    stopTimer (holdTimer);
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, 25);
}

void ToastMessage::timerCallback (int id)
{
    switch (id)
    {
        case fadeInTimer:
            // Starting from 0, about five ticks (roughly 125 ms) reach full opacity. The clamp
            // then pins alpha to exactly 1 before the hold starts.
            alpha += 0.2f;
            if (alpha >= 1.0f)
            {
                stopTimer (fadeInTimer);
                startTimer (holdTimer, 4000);
                alpha = 1.0f;
            }
            break;

        case holdTimer:
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, 25);
            break;

        case fadeOutTimer:
            alpha -= 0.2f;
            // Starting from 1.0, this ends after about five ticks. The notice is then hidden, its
            // text cleared and alpha forced to 0, so the next showToast fades in from nothing.
            if (alpha <= 0.1f)
            {
                stopTimer (fadeOutTimer);
                shown = false;
                text = {};
                alpha = 0.0f;
            }
            break;

        default:
            break;
    }
    // Only the rectangle from the last paint is redrawn, which is enough because the box never
    // moves while its size stays the same.
    repaint (box);
}

void ToastMessage::paintOverChildren (juce::Graphics& g)
{
    if (! shown)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    // The box is a fixed 600 x 25 centred in the component. For example, at 1000 x 600 it is (200,
    // 287, 600, 25), because 287.5 is truncated.
    box = { (int) (w / 2.0f - 300.0f), (int) (h / 2.0f - 12.5f), 600, 25 };
    g.setOpacity (0.8f * alpha);
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setFont (juce::Font (17.5f));
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.drawText (text, box, juce::Justification::centred, true);
}
