#include "LabelComponent.h"

LabelComponent::LabelComponent (std::function<juce::String()> textProvider) : provider (std::move (textProvider))
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
    setAlpha (0.0f);
    startTimer (pollTimer, 30);
}

LabelComponent::~LabelComponent()
{
    for (int id : { fadeInTimer, fadeOutTimer, holdTimer, pollTimer })
        stopTimer (id);
}

void LabelComponent::fadeIn (int periodMs)
{
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, periodMs);
}

void LabelComponent::timerCallback (int id)
{
    switch (id)
    {
        case pollTimer:
        {
            // Repainted when its text changes while it shows; a change of alpha repaints it anyway.
            const auto polled = provider != nullptr ? provider() : text;
            if (polled != text)
            {
                text = polled;
                if (getAlpha() > 0.0f)
                    repaint();
            }
            setAlpha (alpha);
            break;
        }

        case fadeInTimer:
            alpha += 0.25f;
            if (alpha >= 1.0f)
            {
                alpha = 1.0f;
                stopTimer (fadeInTimer);
                startTimer (holdTimer, 1000);
            }
            break;

        case holdTimer:
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, 50);
            break;

        case fadeOutTimer:
            alpha -= 0.1f;
            if (alpha <= 0.0f)
            {
                alpha = 0.0f;
                stopTimer (fadeOutTimer);
            }
            break;

        default:
            break;
    }
}

void LabelComponent::paint (juce::Graphics& g)
{
    box = getLocalBounds();
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRect (box);
    g.setColour (juce::Colours::white);

    // Laid out here, always whole, rather than by Graphics::drawText, which would cut it short and
    // whose shared layout cache knows a font by its name, not its face (the editor sets the default
    // face when it opens).
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (textFont(), text, 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) box.getX(), (float) box.getY(), (float) box.getWidth(),
                          (float) box.getHeight(), juce::Justification::centred);
    glyphs.draw (g);
}

juce::Font LabelComponent::textFont() const
{
    // A longer value and its unit are narrowed to the box's width rather than cut short.
    juce::Font font ((float) getHeight() * 0.85f);
    const float width = font.getStringWidthFloat (text);
    if (width > (float) getWidth())
        font.setHorizontalScale ((float) getWidth() / width);
    return font;
}
