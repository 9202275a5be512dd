/*
 * Paints an opaque black mask with square top corners and rounded bottom corners, so the panel
 * shows through only where the mask is partly transparent.
 */
#include "ComponentMask.h"

ComponentMask::ComponentMask()
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
}

void ComponentMask::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colours::black);
    // The square block reaches 0.9 h and overlaps the rounded block, which starts at 0.6 h, so
    // only the two bottom corners show any rounding.
    g.fillRect (0, 0, getWidth(), (int) (0.9f * h));
    g.fillRoundedRectangle (0.0f, 0.6f * h, w, 0.4f * h, 0.02f * w);
}
