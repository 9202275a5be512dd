/*
 * Paints the knob filmstrips. knobStrip turns each frame index into a position p = frame / (frames
 * - 1). It places a knob at the frame's horizontal centre, with its height and radius taken as
 * fractions of the frame. paintKnob then draws a value arc from travelAngle(0) to travelAngle(p)
 * with a pointer at travelAngle(p). The three-position selector and the screw trim draw their own
 * state from the frame index. addKnobImages registers the strips, and each count it passes to a
 * painter must equal that image's frame count.
 */
#include "ArtKit.h"

namespace Art
{
namespace
{
// A machined knob: value arc over a dim track, knurled skirt, dished cap and a white pointer.
void paintKnob (Graphics& g, float cx, float cy, float radius, float p, Colour accent)
{
    // Start, end and current angles all come from travelAngle, so arc and pointer agree at every
    // position.
    const float a0 = travelAngle (0.0f), a1 = travelAngle (1.0f), ap = travelAngle (p);
    // Band width is 7.5% of the radius but never under 3 pixels; for example, radius 68 gives 5.1.
    const float band = juce::jmax (3.0f, radius * 0.075f);

    // Track and value arc.
    g.setColour (Palette::recess);
    // The recess is 2 pixels wider than the track, so it shows as a dark border around it.
    g.fillPath (arcBand (cx, cy, radius, band + 2.0f, a0, a1));
    g.setColour (unlit (accent));
    g.fillPath (arcBand (cx, cy, radius, band, a0, a1));
    // Below p = 0 nothing glows. The arc's end is held at least 0.02 past the start so the first
    // frames still show a sliver.
    if (p > 0.0f)
        glowFill (g, arcBand (cx, cy, radius, band, a0, juce::jmax (ap, a0 + 0.02f)), accent,
                  juce::jmax (2, (int) (radius * 0.04f)), 0.6f);

    auto circle = [cx, cy] (float r) { return Area (cx - r, cy - r, 2.0f * r, 2.0f * r); };
    // The skirt is 80% of the radius and the cap 64%, leaving the outer ring for the value arc.
    const float skirt = radius * 0.80f, cap = radius * 0.64f;

    // Shadow under the knob.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The shadow is shifted down by 5% of the radius and is slightly larger than the skirt.
    g.fillEllipse (circle (skirt * 1.04f).translated (0.0f, radius * 0.05f));

    // Knurled skirt.
    g.setGradientFill (juce::ColourGradient (Palette::metalLight, cx, cy - skirt, Palette::metalDark, cx, cy + skirt, false));
    g.fillEllipse (circle (skirt));
    // Grip: a few dark notches around the skirt; they stay put while the pointer turns, which
    // keeps the frames close to each other (and the strips small).
    const int notches = 12;
    for (int i = 0; i < notches; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / (float) notches;
        // Sine and negated cosine turn an angle measured clockwise from the top into screen
        // offsets with y pointing down: angle 0 points straight up.
        const float s = std::sin (a), c = -std::cos (a);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // Each notch runs from just outside the cap to just inside the skirt's rim.
        g.drawLine (cx + s * cap * 1.06f, cy + c * cap * 1.06f, cx + s * skirt * 0.94f, cy + c * skirt * 0.94f,
                    juce::jmax (1.5f, radius * 0.035f));
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (circle (skirt).reduced (0.5f), 1.0f);

    // Dished cap with a soft top light.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454a53), cx, cy - cap, juce::Colour (0xff191b1f), cx, cy + cap, false));
    g.fillEllipse (circle (cap));
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawEllipse (circle (cap).reduced (0.5f), 1.0f);

    // Pointer from the cap's inner third to the skirt.
    const float s = std::sin (ap), c = -std::cos (ap);
    Path pointer;
    pointer.startNewSubPath (cx + s * cap * 0.35f, cy + c * cap * 0.35f);
    pointer.lineTo (cx + s * skirt * 0.93f, cy + c * skirt * 0.93f);
    // A wider dark stroke under the white one gives the pointer an outline.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (pointer, juce::PathStrokeType (juce::jmax (2.0f, radius * 0.085f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xfff4f4f2));
    g.strokePath (pointer, juce::PathStrokeType (juce::jmax (1.5f, radius * 0.05f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

FramePainter knobStrip (int frames, float cyFraction, float radiusFraction, Colour accent)
{
    return [=] (Graphics& g, int frame, Area area)
    {
        const float p = (float) frame / (float) (frames - 1);
        // The centre height and the radius are fractions of the frame. For KNB_main, a 151-pixel
        // width times 0.45 gives a radius of about 68.
        paintKnob (g, area.getCentreX(), area.getHeight() * cyFraction, area.getWidth() * radiusFraction, p, accent);
    };
}

// Three-position selector: a pointer knob with lit marks at upper left, top and upper right.
void paintTripos (Graphics& g, int frame, Area area)
{
    // Centre and radius are fixed pixels rather than derived from the area, so they depend on the
    // 217 × 224 frame.
    const float cx = area.getCentreX(), cy = 78.0f, r = 50.0f;
    // Angles are in radians from the top: upper left, top and upper right.
    const float angles[3] { -0.9f, 0.0f, 0.9f };
    for (int i = 0; i < 3; ++i)
    {
        const float s = std::sin (angles[i]), c = -std::cos (angles[i]);
        Path mark;
        mark.startNewSubPath (cx + s * (r + 6.0f), cy + c * (r + 6.0f));
        mark.lineTo (cx + s * (r + 16.0f), cy + c * (r + 16.0f));
        // The frame index picks the lit mark; an out-of-range frame lights none.
        if (i == frame)
            glowStroke (g, mark, Palette::turquoise, 5.0f, 5, 0.8f);
        else
        {
            g.setColour (unlit (Palette::turquoise));
            g.strokePath (mark, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    // A knob without value arc: the marks carry the state.
    auto circle = [cx, cy] (float rr) { return Area (cx - rr, cy - rr, 2.0f * rr, 2.0f * rr); };
    Path shadow;
    shadow.addEllipse (circle (r));
    juce::DropShadow (juce::Colours::black.withAlpha (0.75f), 8, { 0, 3 }).drawForPath (g, shadow);
    g.setGradientFill (juce::ColourGradient (Palette::metalLight, cx, cy - r, Palette::metalDark, cx, cy + r, false));
    g.fillEllipse (circle (r));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff40454d), cx, cy - r * 0.8f, juce::Colour (0xff1b1d21), cx, cy + r * 0.8f, false));
    g.fillEllipse (circle (r * 0.8f));
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawEllipse (circle (r * 0.8f).reduced (0.5f), 1.0f);

    // Clamping keeps the angle index within the table even for an out-of-range frame.
    const float a = angles[juce::jlimit (0, 2, frame)];
    Path pointer;
    pointer.startNewSubPath (cx + std::sin (a) * r * 0.25f, cy - std::cos (a) * r * 0.25f);
    pointer.lineTo (cx + std::sin (a) * r * 0.92f, cy - std::cos (a) * r * 0.92f);
    g.setColour (juce::Colour (0xfff4f4f2));
    g.strokePath (pointer, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Screw-head trim: a slotted head that turns over the travel, with a red index dot.
void paintScrew (Graphics& g, int frame, Area area, int frames)
{
    const float p = (float) frame / (float) (frames - 1);
    // For the 34-pixel frame, r is about 15.
    const float cx = area.getCentreX(), cy = area.getCentreY(), r = area.getWidth() * 0.44f;
    auto circle = [cx, cy] (float rr) { return Area (cx - rr, cy - rr, 2.0f * rr, 2.0f * rr); };

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (circle (r + 1.0f).translated (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9bec6), cx - r, cy - r, juce::Colour (0xff4a4f57), cx + r, cy + r, false));
    g.fillEllipse (circle (r));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (circle (r), 1.0f);

    const float a = travelAngle (p);
    const float s = std::sin (a), c = -std::cos (a);
    g.setColour (juce::Colour (0xff202226));
    // The slot runs through the centre in both directions, so it looks the same half a turn apart.
    g.drawLine (cx - s * r * 0.8f, cy - c * r * 0.8f, cx + s * r * 0.8f, cy + c * r * 0.8f, 3.0f);
    g.setColour (Palette::red);
    // The red dot sits on one side only, at 0.62 r, and shows which way the trim points.
    g.fillEllipse (Area (cx + s * r * 0.62f - 2.0f, cy + c * r * 0.62f - 2.0f, 4.0f, 4.0f));
}
} // namespace

void addKnobImages (std::vector<ImageSpec>& out)
{
    // Each knobStrip count equals the spec's frame count, so the last frame reaches full travel.
    out.push_back ({ "KNB_main.png", 151, 151, 151, knobStrip (151, 0.5f, 0.45f, Palette::amber) });
    out.push_back ({ "KNB_big_DLY.png", 204, 205, 161, knobStrip (161, 0.5f, 0.45f, Palette::red) });
    out.push_back ({ "KNB_big_RVB.png", 277, 260, 160, knobStrip (160, 0.5f, 0.44f, Palette::turquoise) });
    out.push_back ({ "KNB_tripos.png", 217, 224, 3, paintTripos });
    // The lambda passes 140 to match the 140 frames.
    out.push_back ({ "KNB_SCRW.png", 34, 34, 140, [] (Graphics& g, int f, Area a) { paintScrew (g, f, a, 140); } });
}
} // namespace Art
