/*
 * Hit testing for a slider whose clickable shape follows what it draws: a proportional rectangle,
 * a circle, or a curved band, each chosen by hitMode. The circle and curve modes also accept the
 * value-box strip. The strip's rectangle is worked out again on each test, so it always matches
 * the current size. When the slider moves to a new parent, the value box is rebuilt so that the
 * look can size it from the new panel.
 */
#include "MSlider.h"

#include "ProportionalHit.h"

MSlider::MSlider (const juce::String& name)
{
    setName (name);
}

void MSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    auto* parent = getParentComponent();
    // Returns early for the same parent, so only a real change of panel rebuilds the value box.
    if (parent == sizedForParent)
        return;
    sizedForParent = parent;
    // The framework's lookAndFeelChanged rebuilds the value box through the look. A slider with no
    // parent is skipped, because the look would have no panel to size the box from.
    if (parent != nullptr)
        lookAndFeelChanged();
}

bool MSlider::inTextBoxStrip (float x, float y)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Stores the strip in pixels as a side effect. With the default factors, a 100 x 100 slider
    // gives x 10 to 90 and y 80 to 100, which is the bottom fifth.
    textBoxRect = { w * textBoxFactors[0], h * textBoxFactors[1], w * textBoxFactors[2], h * textBoxFactors[3] };
    return x >= textBoxRect[0] && y >= textBoxRect[1] && x < textBoxRect[0] + textBoxRect[2] && y < textBoxRect[1] + textBoxRect[3];
}

bool MSlider::hitTest (int x, int y)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float fx = (float) x, fy = (float) y;

    switch (hitMode)
    {
        case rectangle:
            return insideProportions (x, y, getWidth(), getHeight(), hitRect[0], hitRect[1], hitRect[2], hitRect[3]);

        case circle:
        {
            const bool inStrip = inTextBoxStrip (fx, fy);
            // The integer halves come before the scaling. On a 90 x 60 slider, min(30, 45) = 30,
            // times hitRadius.
            const float r = (float) juce::jmin (getHeight() / 2, getWidth() / 2) * hitRadius;
            const float dx = fx - w * 0.5f * hitCentreX, dy = fy - h * 0.5f * hitCentreY;
            return r * r >= dx * dx + dy * dy || inStrip;
        }

        case curve:
        {
            const bool inStrip = inTextBoxStrip (fx, fy);
            // The curve runs from the top at 18 % of the width (or 82 % when mirrored) down to 80
            // % of the height. Its control points pull it toward the opposite side.
            const float o = curveMirrored == 0.0f ? w * 0.18f : w * 0.82f;
            const float k = curveMirrored == 0.0f ? 0.83f : 0.17f;
            // curvePath is rebuilt on every test, so it always matches the current size.
            curvePath.clear();
            curvePath.startNewSubPath (o, 0.0f);
            curvePath.cubicTo (w * k, h * 0.2f, w * k, h * 0.6f, o, h * 0.8f);
            juce::Path band;
            juce::PathStrokeType (w * curveStroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createStrokedPath (band, curvePath);
            return band.contains (fx, fy, 1.0f) || inStrip;
        }

        default:
            // This covers everywhere and any hitMode value that is not listed, including 3.
            return true;
    }
}
