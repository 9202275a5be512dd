#include "ArtKit.h"

namespace Art
{
namespace
{
// The fader's track follows the same cubic curve as its hit band: from the top at one side,
// bulging toward the other, back to the first side at the bottom.
struct Curve
{
    juce::Point<float> p0, p1, p2, p3;

    juce::Point<float> at (float t) const
    {
        const float u = 1.0f - t;
        return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
    }

    Path path (float fromT, float toT) const
    {
        Path p;
        const int steps = 64;
        for (int i = 0; i <= steps; ++i)
        {
            const auto pt = at (fromT + (toT - fromT) * (float) i / (float) steps);
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        return p;
    }
};

Curve curveFor (float w, bool bulgeLeft)
{
    // Same shape as the hit band: ends at 0.18 (or 0.82) of the width, control points at 0.83
    // (or 0.17), spread over the frame's upper 200 pixels; the bottom is left for the caption.
    const float o = bulgeLeft ? 0.82f : 0.18f, k = bulgeLeft ? 0.17f : 0.83f;
    const float top = 12.0f, bottom = 200.0f, h = bottom - top;
    return { { w * o, top }, { w * k, top + h * 0.25f }, { w * k, top + h * 0.75f }, { w * o, bottom } };
}

void paintFader (Graphics& g, int frame, Area area, int frames, Colour accent, bool bulgeLeft)
{
    const float p = (float) frame / (float) (frames - 1);
    const auto curve = curveFor (area.getWidth(), bulgeLeft);
    const float tCap = 1.0f - p; // position 0 sits at the bottom

    // Scale marks on the inner side of the curve.
    for (int i = 0; i <= 10; ++i)
    {
        const float t = (float) i / 10.0f;
        const auto a = curve.at (juce::jmax (0.0f, t - 0.01f)), b = curve.at (juce::jmin (1.0f, t + 0.01f));
        auto normal = juce::Point<float> (b.y - a.y, a.x - b.x);
        normal /= juce::jmax (0.001f, normal.getDistanceFromOrigin());
        if (bulgeLeft)
            normal = -normal; // marks on the convex side, where the frame has room
        const auto c = curve.at (t);
        const float len = (i % 5 == 0) ? 12.0f : 7.0f;
        g.setColour (Palette::dimCaption.withAlpha (i % 5 == 0 ? 0.9f : 0.6f));
        g.drawLine ({ c + normal * 14.0f, c + normal * (14.0f + len) }, 2.0f);
    }

    // Slot, dim track, lit part from the bottom to the cap.
    const auto whole = curve.path (0.0f, 1.0f);
    g.setColour (Palette::recess);
    g.strokePath (whole, juce::PathStrokeType (12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (unlit (accent));
    g.strokePath (whole, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (p > 0.0f)
        glowStroke (g, curve.path (tCap, 1.0f), accent, 5.0f, 6, 0.7f);

    // Cap: a metal block with a lit grip line, following the curve.
    const auto c = curve.at (tCap);
    const auto cap = Area (c.x - 20.0f, c.y - 11.0f, 40.0f, 22.0f);
    Path capShape;
    capShape.addRoundedRectangle (cap, 4.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 6, { 0, 3 }).drawForPath (g, capShape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a707a), 0.0f, cap.getY(), juce::Colour (0xff24272c), 0.0f, cap.getBottom(), false));
    g.fillPath (capShape);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (capShape, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawHorizontalLine ((int) cap.getY() + 1, cap.getX() + 3.0f, cap.getRight() - 3.0f);
    Path grip;
    grip.startNewSubPath (cap.getX() + 6.0f, c.y);
    grip.lineTo (cap.getRight() - 6.0f, c.y);
    glowStroke (g, grip, accent, 2.5f, 3, 0.6f);
}

ImageSpec fader (const char* file, int width, int frameHeight, Colour accent, bool bulgeLeft)
{
    return { file, width, frameHeight, 111,
             [=] (Graphics& g, int f, Area a) { paintFader (g, f, a, 111, accent, bulgeLeft); } };
}
} // namespace

void addFaderImages (std::vector<ImageSpec>& out)
{
    out.push_back (fader ("SLDR_GRN_L.png", 113, 240, Palette::green, true));
    out.push_back (fader ("SLDR_GRN_R.png", 114, 240, Palette::green, false));
    out.push_back (fader ("SLDR_BLU_L.png", 114, 240, Palette::blue, true));
    out.push_back (fader ("SLDR_BLU_R.png", 114, 240, Palette::blue, false));
    out.push_back (fader ("SLDR_WHT_L.png", 114, 239, Palette::white, true));
    out.push_back (fader ("SLDR_WHT_R.png", 114, 239, Palette::white, false));
}
} // namespace Art
