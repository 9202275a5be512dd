/*
 * Builds the images for the display area. Each ImageSpec holds a file name, a width, a frame
 * height, a frame count and a painter that gets a frame index and that frame's area. Animated
 * strips (the rings, the value bars) turn the frame index into a position with frame / (frames -
 * 1), so frame 0 is empty and the last frame is full. The star field instead loops over 200
 * frames. Two-state images (LED, indicators) treat frame 0 as off and frame 1 as on. All painters
 * are private to this file and are reached only through addDisplayImages, which appends them to
 * the caller's vector in a fixed order.
 */
#include "ArtKit.h"

namespace Art
{
namespace
{
// Segmented ring around a knob: segments light from the start of the travel as the value rises.
void paintRing (Graphics& g, int frame, int frames, float cx, float cy, float radius, float thickness, Colour accent)
{
    // The frame count passed in must equal the strip's frame count, otherwise the last frame does
    // not light every segment.
    const int segments = 31;
    // Level counts lit segments, with a fraction. Example: frame 75 of 151 gives 75 / 150 * 31 =
    // 15.5, so segments 0 to 14 are full and segment 15 is at half strength.
    const float level = (float) frame / (float) (frames - 1) * (float) segments;
    // Gap is in travelAngle's units; half of it is taken off each end of every segment.
    const float span = travelAngle (1.0f) - travelAngle (0.0f), gap = 0.035f;

    Path lit, dim;
    for (int i = 0; i < segments; ++i)
    {
        const float from = travelAngle (0.0f) + span * (float) i / (float) segments + gap * 0.5f;
        const float to = travelAngle (0.0f) + span * (float) (i + 1) / (float) segments - gap * 0.5f;
        // This segment's lit fraction, from 0 to 1.
        const float amount = juce::jlimit (0.0f, 1.0f, level - (float) i);
        if (amount >= 1.0f)
            lit.addPath (arcBand (cx, cy, radius, thickness, from, to));
        else
        {
            // A partly lit segment is painted right away in the accent, with alpha equal to its
            // fraction. It also goes into the dim path, which is filled after the loop.
            dim.addPath (arcBand (cx, cy, radius, thickness, from, to));
            if (amount > 0.0f)
            {
                g.setColour (accent.withAlpha (amount));
                g.fillPath (arcBand (cx, cy, radius, thickness, from, to));
            }
        }
    }
    g.setColour (unlit (accent).withAlpha (0.9f));
    g.fillPath (dim);
    // The glow runs only once at least one segment is full, so frame 0 shows only the dim ring.
    if (! lit.isEmpty())
        glowFill (g, lit, accent, 6, 0.6f);
}

// The star field: a display window with stars drifting left; every star crosses the window a
// whole number of times in 200 frames, so the animation loops without a seam.
void paintStars (Graphics& g, int frame, Area)
{
    // The window is fixed and the area argument is ignored, so the layout depends on the
    // 368-pixel-wide frame registered for it.
    const Area window (12.0f, 10.0f, 344.0f, 168.0f);
    raisedPlate (g, window.expanded (5.0f), 14.0f, juce::Colour (0xff30343a), juce::Colour (0xff1d2024));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff111a2c), window.getCentreX(), window.getY(),
                                             juce::Colour (0xff04050a), window.getCentreX(), window.getBottom(), false));
    g.fillRoundedRectangle (window, 10.0f);

    g.saveState();
    Path clip;
    clip.addRoundedRectangle (window, 10.0f);
    g.reduceClipRegion (clip);
    // A fixed seed, re-created every frame, gives the same star list on each frame. Each star
    // makes the same five random calls in a fixed order, and adding or reordering a call
    // reshuffles the whole field.
    juce::Random random (746);
    // t runs from 0 up to just under 1 over the 200 frames. Frame 200 would equal frame 0, which
    // is why the loop has no seam.
    const float t = (float) frame / 200.0f;
    for (int i = 0; i < 110; ++i)
    {
        const float x0 = random.nextFloat() * window.getWidth(), y = window.getY() + random.nextFloat() * window.getHeight();
        // laps is 1, 2 or 3 crossings per loop. Faster stars also get larger sizes and more
        // brightness.
        const int laps = 1 + random.nextInt (3);
        const float size = 1.2f + random.nextFloat() * (laps == 3 ? 2.4f : 1.4f);
        const float phase = random.nextFloat();
        const int twinkle = 1 + random.nextInt (4);
        float x = x0 - t * (float) laps * window.getWidth();
        // Wraps x into [0, width) with a floored modulo. Example: x0 = 100, laps = 2, t = 0.25,
        // width 344 gives x = -72; floor(-72 / 344) = -1, so x = 272, then shifted by the window's
        // left edge.
        x = window.getX() + (x - window.getWidth() * std::floor (x / window.getWidth()));
        // Brightness is 0.35 plus up to 0.5 by speed, plus a ±0.15 twinkle. The twinkle makes a
        // whole number of cycles per loop, so it also returns to its start at frame 200.
        const float bright = 0.35f + 0.5f * (float) laps / 3.0f
                             + 0.15f * std::sin (juce::MathConstants<float>::twoPi * ((float) twinkle * t + phase));
        // The test for 7 comes first, so star 0 and star 77 are turquoise.
        const auto tint = (i % 7 == 0) ? Palette::turquoise : (i % 11 == 0 ? Palette::amber : juce::Colours::white);
        g.setColour (tint.withAlpha (juce::jlimit (0.0f, 1.0f, bright)));
        g.fillEllipse (x - size * 0.5f, y - size * 0.5f, size, size);
    }
    // Ends the rounded clip before the captions and sheen are drawn.
    g.restoreState();

    text (g, "K746", window.withHeight (70.0f).translated (0.0f, 34.0f), 52.0f, Palette::amber.withAlpha (0.95f), juce::Justification::centred, 6.0f);
    text (g, "OSMERA VINTHAL", window.withHeight (30.0f).translated (0.0f, 108.0f), 24.0f, Palette::caption, juce::Justification::centred, 5.0f);
    // A faint white sheen fades out over the window's top 60 pixels, drawn over the captions.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), window.getX(), window.getY(),
                                             juce::Colours::transparentWhite, window.getX(), window.getY() + 60.0f, false));
    g.fillRoundedRectangle (window, 10.0f);
}

// A lamp or LED: chrome bezel and a glass dome, dark or glowing.
void paintLamp (Graphics& g, Area a, Colour accent, bool lit)
{
    // Every size is a fraction of the shorter side, so the lamp stays round in a non-square frame.
    const float s = juce::jmin (a.getWidth(), a.getHeight());
    const auto c = a.getCentre();
    auto circle = [c] (float r) { return Area (c.x - r, c.y - r, 2.0f * r, 2.0f * r); };

    if (lit)
    {
        Path halo;
        halo.addEllipse (circle (0.28f * s));
        // The halo is drawn before the bezel, so only the part spreading past the bezel's 0.33
        // radius shows.
        juce::DropShadow (accent.withAlpha (0.9f), (int) (0.16f * s), {}).drawForPath (g, halo);
    }
    g.setGradientFill (juce::ColourGradient (Palette::metalLight, c.x, c.y - 0.34f * s, Palette::metalDark, c.x, c.y + 0.34f * s, false));
    g.fillEllipse (circle (0.33f * s));
    const auto glass = lit ? accent : unlit (accent);
    g.setGradientFill (juce::ColourGradient (glass.brighter (lit ? 0.6f : 0.2f), c.x, c.y - 0.1f * s,
                                             glass.darker (0.6f), c.x, c.y + 0.26f * s, true));
    g.fillEllipse (circle (0.26f * s));
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.18f));
    // A small specular highlight above and left of the centre, stronger when lit.
    g.fillEllipse (Area (c.x - 0.12f * s, c.y - 0.2f * s, 0.14f * s, 0.09f * s));
}

// Value bar: caption on the left, a field on the right that fills with the value. The value's
// digits are drawn over the field by the control itself, so the fill stays low and dim.
FramePainter valueBar (juce::String caption, Colour accent, int frames)
{
    return [=] (Graphics& g, int frame, Area a)
    {
        // Fill fraction: 0 at frame 0, 1 at the last frame. The frames argument must match the
        // strip's frame count.
        const float p = (float) frame / (float) (frames - 1);
        text (g, caption, a.withWidth (a.getWidth() * 0.5f), 19.0f, Palette::caption);
        const auto field = a.withTrimmedLeft (a.getWidth() * 0.5f).reduced (1.0f, 2.0f);
        recessedField (g, field, 4.0f);
        // The fill is inset by 2 pixels on each side, hence the 4 taken from the width before
        // scaling by p.
        const auto fill = field.reduced (2.0f).withWidth ((field.getWidth() - 4.0f) * p);
        g.setColour (accent.withAlpha (0.22f));
        g.fillRect (fill);
        // Only a 3-pixel line along the fill's bottom glows; the fill itself stays at 0.22 alpha.
        glowFill (g, [&] { Path p2; p2.addRectangle (fill.withTrimmedTop (fill.getHeight() - 3.0f)); return p2; }(), accent, 2, 0.6f);
    };
}

void paintMixRule (Graphics& g, int frame, Area a)
{
    // The frame indexes this table directly, so the strip must have exactly 7 frames, one per
    // name.
    static const char* names[] { "Linear", "Balanced", "Sin3dB", "Sin4.5dB", "Sin6dB", "SR3dB", "SR4.5dB" };
    recessedField (g, a.reduced (1.0f), 5.0f);
    text (g, names[frame], a.withHeight (30.0f), 22.0f, Palette::amber);
    for (int i = 0; i < 7; ++i)
    {
        // Dots sit 9 pixels apart, with dot 3 centred: dot i's centre is at centreX - 27 + 9i.
        const auto dot = Area (a.getCentreX() - 27.0f + 9.0f * (float) i - 2.0f, a.getBottom() - 8.0f, 4.0f, 4.0f);
        g.setColour (i == frame ? Palette::amber : unlit (Palette::amber));
        g.fillEllipse (dot);
    }
}

void paintTapPad (Graphics& g, Area a, bool lit)
{
    const auto pad = a.reduced (8.0f, 10.0f);
    raisedPlate (g, pad, 12.0f, juce::Colour (0xff3a3e45), juce::Colour (0xff25282d));
    Path rim;
    rim.addRoundedRectangle (pad.reduced (3.0f), 10.0f);
    if (lit)
    {
        g.setColour (Palette::red.withAlpha (0.18f));
        g.fillRoundedRectangle (pad.reduced (3.0f), 10.0f);
        glowStroke (g, rim, Palette::red, 2.5f, 6, 0.8f);
        glowText (g, "TAP", pad, 28.0f, Palette::red, 5);
    }
    else
    {
        g.setColour (unlit (Palette::red));
        g.strokePath (rim, juce::PathStrokeType (2.5f));
        text (g, "TAP", pad, 28.0f, Palette::caption, juce::Justification::centred, 2.0f);
    }
}

FramePainter inputIndicator (Colour accent)
{
    return [=] (Graphics& g, int frame, Area a)
    {
        const auto dot = a.withSizeKeepingCentre (14.0f, 14.0f);
        // Frame 0 is an outline ring; any other frame is a glowing filled dot.
        if (frame == 0)
        {
            g.setColour (Palette::dimCaption);
            g.drawEllipse (dot.reduced (1.0f), 2.0f);
        }
        else
        {
            Path p;
            p.addEllipse (dot.reduced (1.0f));
            glowFill (g, p, accent, 4, 0.9f);
        }
    };
}

void paintLogo (Graphics& g, int, Area a)
{
    const auto c = a.getCentre();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c3036), c.x, a.getY(), juce::Colour (0xff15171a), c.x, a.getBottom(), false));
    // The large corner radius rounds the logo's backing plate.
    g.fillRoundedRectangle (a.reduced (16.0f), 80.0f);
    // Echoes of a delay (red) inside the halo of a plate (turquoise).
    Path plate;
    plate.addEllipse (a.withSizeKeepingCentre (330.0f, 330.0f));
    glowStroke (g, plate, Palette::turquoise, 16.0f, 18, 0.7f);
    for (int i = 0; i < 3; ++i)
    {
        Path echo;
        const float r = 60.0f + 45.0f * (float) i;
        // JUCE arc angles are in radians clockwise from twelve o'clock, so each echo spans ±0.9
        // around the top. Radii are 60, 105 and 150, with alpha falling from 1 to 0.5.
        echo.addCentredArc (c.x, c.y, r, r, 0.0f, -0.9f, 0.9f, true);
        glowStroke (g, echo, Palette::red.withAlpha (1.0f - 0.25f * (float) i), 14.0f, 12, 0.7f);
    }
    text (g, "K746", a.withTrimmedTop (300.0f).withHeight (110.0f), 84.0f, Palette::caption, juce::Justification::centred, 8.0f);
}
} // namespace

void addDisplayImages (std::vector<ImageSpec>& out)
{
    // Ring centre and radius are in frame pixels: 125.5 plus a radius of 106 plus the band stays
    // inside the 251-pixel width. The 151 frames must match the count given to paintRing.
    out.push_back ({ "CIRC_RED_BIG.png", 251, 238, 151, [] (Graphics& g, int f, Area) { paintRing (g, f, 151, 125.5f, 124.0f, 106.0f, 11.0f, Palette::red); } });
    out.push_back ({ "CIRC_TRQ_BIG.png", 251, 238, 151, [] (Graphics& g, int f, Area) { paintRing (g, f, 151, 125.5f, 124.0f, 106.0f, 11.0f, Palette::turquoise); } });
    out.push_back ({ "CIRC_WHT_small.png", 177, 168, 151, [] (Graphics& g, int f, Area) { paintRing (g, f, 151, 88.5f, 88.0f, 74.0f, 8.0f, Palette::white); } });
    // The 200 frames match paintStars' divisor, which keeps the loop seamless.
    out.push_back ({ "STARS.png", 368, 391, 200, paintStars });

    out.push_back ({ "Lamp_0.png", 92, 92, 1, [] (Graphics& g, int, Area a) { paintLamp (g, a, Palette::red, false); } });
    out.push_back ({ "Lamp_1.png", 92, 92, 1, [] (Graphics& g, int, Area a) { paintLamp (g, a, Palette::red, true); } });
    // Two frames: frame 0 is dark and frame 1 is lit.
    out.push_back ({ "LED_clip.png", 87, 87, 2, [] (Graphics& g, int f, Area a) { paintLamp (g, a, Palette::red, f == 1); } });
    out.push_back ({ "Tapping_0.png", 109, 90, 1, [] (Graphics& g, int, Area a) { paintTapPad (g, a, false); } });
    out.push_back ({ "Tapping_1.png", 109, 90, 1, [] (Graphics& g, int, Area a) { paintTapPad (g, a, true); } });
    out.push_back ({ "ICONS_dry_rev.png", 30, 26, 2, inputIndicator (Palette::turquoise) });
    out.push_back ({ "ICONS_dry_dly.png", 30, 26, 2, inputIndicator (Palette::red) });

    // Caption of the single offset knob on a mono track: repaints the section behind it exactly.
    out.push_back ({ "OVL_offset.png", 95, 28, 1, [] (Graphics& g, int, Area a)
    {
        sectionFill (g, a, 151.0f);
        text (g, "OFFSET", a.withTrimmedRight (8.0f), 22.0f, Palette::caption, juce::Justification::centredRight, 1.0f);
    } });

    // The frame count appears twice and both must be the same, or the bar never reaches full.
    out.push_back ({ "ICON_noise.png", 116, 34, 113, valueBar ("NOISE", Palette::red, 113) });
    out.push_back ({ "ICON_mout.png", 116, 34, 113, valueBar ("OUT", Palette::amber, 113) });
    out.push_back ({ "ICON_mixrule.png", 126, 38, 7, paintMixRule });
    out.push_back ({ "logo.png", 512, 512, 1, paintLogo });
}
} // namespace Art
