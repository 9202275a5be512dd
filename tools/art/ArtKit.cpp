/*
 * Shared drawing for generated artwork: one process-wide typeface loaded from a file, text drawing
 * that records what it draws, frame-strip rendering and painting primitives for plates, fields,
 * glows, round buttons and arcs. loadFace is meant to run before rendering, since face falls back
 * to the default font until a typeface is loaded. Every text goes through noteText, which sets a
 * flag for the calling thread and, under a lock, keeps the first string with a character outside
 * glyphSet. takeTextDrawn reads and clears that flag, and textOutsideGlyphSet reads the shared
 * string.
 */
#include "ArtKit.h"

#include <mutex>
#include <utility>

namespace Art
{
namespace
{
// Written by loadFace and read by face; it stays null until a font loads.
juce::Typeface::Ptr loadedFace;
// Per thread, so each rendering thread learns only whether it drew text itself.
thread_local bool textDrawn = false;
std::mutex outsideLock;
// Empty until the first offending string; later ones never replace it.
juce::String firstOutside;

// Printable ASCII and the printable Latin-1 supplement (the phase glyph's slashed O, the times sign).
juce::String printableCharacters()
{
    juce::String s;
    // 0x20 to 0xFF without 0x7F to 0x9F: 95 ASCII plus 96 Latin-1 characters.
    for (juce::juce_wchar c = 0x20; c < 0x100; ++c)
        if (c < 0x7f || c >= 0xa0)
            s << juce::String::charToString (c);
    return s;
}

// Every text passes here before it is laid out.
void noteText (const juce::String& s)
{
    textDrawn = true;
    // Leaves at the first character not in the set, so each string is recorded at most once.
    for (auto c : s)
        if (! glyphSet.containsChar (c))
        {
            const std::lock_guard<std::mutex> hold (outsideLock);
            if (firstOutside.isEmpty())
                firstOutside = s;
            return;
        }
}
} // namespace

const juce::String glyphSet = printableCharacters();

void loadFace (const juce::File& fontFile)
{
    juce::MemoryBlock data;
    // An unreadable or empty file leaves any earlier face in place.
    if (! fontFile.loadFileAsData (data) || data.getSize() == 0)
        return;
    loadedFace = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (loadedFace == nullptr)
        return;
    // Laying out the whole set loads each glyph with its kerning; drawing it once also builds
    // each outline through the same tables.
    loadedFace->getStringWidth (glyphSet);
    // Asks for each glyph's outline once, after laying out the whole set above.
    for (auto c : glyphSet)
    {
        juce::Path outline;
        loadedFace->getOutlineForGlyph ((int) c, outline);
    }
}

bool takeTextDrawn()
{
    // Returns the flag and clears it, so each call reports only text drawn since the previous call
    // on this thread.
    return std::exchange (textDrawn, false);
}

juce::String textOutsideGlyphSet()
{
    const std::lock_guard<std::mutex> hold (outsideLock);
    return firstOutside;
}

juce::Font face (float height)
{
    if (loadedFace != nullptr)
        return juce::Font (loadedFace).withHeight (height);
    return juce::Font (height);
}

juce::Image render (const ImageSpec& spec)
{
    // Frames sit one under another in a transparent strip frameHeight × frames tall.
    juce::Image image (juce::Image::ARGB, spec.width, spec.frameHeight * spec.frames, true);

    for (int f = 0; f < spec.frames; ++f)
    {
        // A new Graphics per frame, so clip and origin do not carry over and each frame paints at
        // local 0, 0.
        Graphics g (image);
        g.reduceClipRegion (0, f * spec.frameHeight, spec.width, spec.frameHeight);
        g.setOrigin (0, f * spec.frameHeight);
        spec.paint (g, f, Area (0.0f, 0.0f, (float) spec.width, (float) spec.frameHeight));
    }
    return image;
}

Colour unlit (Colour accent)
{
    // Saturation scaled by 0.75 and brightness cut to 24 % of the accent's.
    return accent.withMultipliedSaturation (0.75f).withBrightness (accent.getBrightness() * 0.24f);
}

void sectionFill (Graphics& g, Area r, float canvasY)
{
    // The gradient is anchored in canvas coordinates, so areas painted separately at different
    // canvasY continue one section gradient.
    g.setGradientFill (juce::ColourGradient (Palette::sectionTop, 0.0f, sectionTopY - canvasY + r.getY(),
                                             Palette::sectionBottom, 0.0f, sectionBottomY - canvasY + r.getY(), false));
    g.fillRect (r);
}

void glowFill (Graphics& g, const Path& p, Colour c, int radius, float haloAlpha)
{
    if (radius > 0)
        juce::DropShadow (c.withMultipliedAlpha (haloAlpha), radius, {}).drawForPath (g, p);
    g.setColour (c);
    g.fillPath (p);
}

void glowStroke (Graphics& g, const Path& p, Colour c, float thickness, int radius, float haloAlpha)
{
    Path stroked;
    // Stroked into an outline first so the same halo and fill code applies.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroked, p);
    glowFill (g, stroked, c, radius, haloAlpha);
}

void raisedPlate (Graphics& g, Area r, float corner, Colour top, Colour bottom)
{
    // Drop shadow under the plate.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is the plate's shape 2 px lower, drawn before the plate covers all but its bottom
    // edge.
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f), corner);

    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);

    // 1 px highlight along the top edge, 1 px shadow along the bottom.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // The edge lines are inset by the corner radius so they stop where the corners begin to curve.
    g.drawHorizontalLine ((int) r.getY(), r.getX() + corner, r.getRight() - corner);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawHorizontalLine ((int) r.getBottom() - 1, r.getX() + corner, r.getRight() - corner);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
}

void recessedField (Graphics& g, Area r, float corner)
{
    g.setColour (Palette::recess);
    g.fillRoundedRectangle (r, corner);
    // A dark fade over the top 6 px gives the inner shadow of a recess.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), 0.0f, r.getY(),
                                             juce::Colours::transparentBlack, 0.0f, r.getY() + 6.0f, false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawHorizontalLine ((int) r.getBottom() - 1, r.getX() + corner, r.getRight() - corner);
}

void text (Graphics& g, const juce::String& s, Area r, float height, Colour c, juce::Justification j, float spacing)
{
    noteText (s);
    auto f = face (height);
    if (spacing != 0.0f)
        f.setExtraKerningFactor (spacing / height);
    g.setFont (f);
    g.setColour (c);
    g.drawText (s, r, j, false);
}

void glowText (Graphics& g, const juce::String& s, Area r, float height, Colour c, int radius)
{
    noteText (s);
    juce::GlyphArrangement glyphs;
    // One line, centred, with minimum horizontal scale 1, so the text is never squeezed sideways.
    glyphs.addFittedText (face (height), s, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                          juce::Justification::centred, 1, 1.0f);
    Path p;
    glyphs.createPath (p);
    glowFill (g, p, c, radius);
}

void roundButton (Graphics& g, Area frame, Colour accent, bool lit)
{
    // Sizes scale with the shorter side; at s = 90 the bezel radius is 32.4, the ring 27.45 and
    // the cap 23.4.
    const float s = juce::jmin (frame.getWidth(), frame.getHeight());
    const auto c = frame.getCentre();
    auto circle = [c] (float r) { return Area (c.x - r, c.y - r, 2.0f * r, 2.0f * r); };

    // Shadow and bezel.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (circle (0.37f * s).translated (0.0f, 0.025f * s));
    g.setGradientFill (juce::ColourGradient (Palette::metalLight, c.x, c.y - 0.36f * s,
                                             Palette::metalDark, c.x, c.y + 0.36f * s, false));
    g.fillEllipse (circle (0.36f * s));

    // LED ring.
    Path ring;
    ring.addEllipse (circle (0.305f * s));
    if (lit)
        glowStroke (g, ring, accent, 0.035f * s, juce::jmax (2, (int) (0.08f * s)), 0.8f);
    else
    {
        g.setColour (unlit (accent));
        g.strokePath (ring, juce::PathStrokeType (0.035f * s));
    }

    // Cap.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b4048), c.x, c.y - 0.26f * s,
                                             juce::Colour (0xff1d2024), c.x, c.y + 0.26f * s, false));
    g.fillEllipse (circle (0.26f * s));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (circle (0.26f * s).reduced (0.5f), 1.0f);
}

float travelAngle (float p)
{
    // p from 0 to 1 sweeps 300 degrees from -150 to +150, so p = 0.5 gives 0.
    const float start = -juce::MathConstants<float>::pi * 150.0f / 180.0f;
    return start + p * juce::MathConstants<float>::pi * 300.0f / 180.0f;
}

Path arcBand (float cx, float cy, float radius, float thickness, float from, float to)
{
    Path p;
    p.addCentredArc (cx, cy, radius + thickness * 0.5f, radius + thickness * 0.5f, 0.0f, from, to, true);
    // The outer edge runs forward and the inner edge back, so closing it leaves a band thickness
    // wide, centred on radius.
    p.addCentredArc (cx, cy, radius - thickness * 0.5f, radius - thickness * 0.5f, 0.0f, to, from, false);
    p.closeSubPath();
    return p;
}
} // namespace Art
