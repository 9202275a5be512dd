/*
 * Builds the editor's button strips; in most of them frame 0 is the off state and frame 1 the lit
 * one. A Glyph is a text or vector symbol that draws itself in a given colour, with a halo when
 * lit. toolbarButton, roundPush and pill combine a plate or bezel with a glyph and pick its colour
 * from the frame index. Vector symbols are built in a unit square and fitted into the glyph's area
 * on every draw. A few painters use the frame to choose what is drawn rather than whether it is
 * lit.
 */
#include "ArtKit.h"

namespace Art
{
namespace
{
// Grey used for most unlit glyphs.
const Colour idleGlyph { 0xff8a9099 };

// A glyph draws itself into `r` in colour `c`; `lit` asks for a halo.
using Glyph = std::function<void (Graphics&, Area r, Colour c, bool lit)>;

// A lit stroke gets a 4 px halo at 0.8 alpha. An unlit one is a plain stroke of the same thickness
// with curved joins and rounded caps.
void strokeGlyph (Graphics& g, const Path& p, Colour c, bool lit, float thickness)
{
    if (lit)
        glowStroke (g, p, c, thickness, 4, 0.8f);
    else
    {
        g.setColour (c);
        g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

Glyph textGlyph (juce::String s, float height)
{
    // s and height are captured by value, so the glyph stays usable after the caller's arguments
    // are gone.
    return [=] (Graphics& g, Area r, Colour c, bool lit)
    {
        if (lit)
            glowText (g, s, r, height, c, 4);
        else
            text (g, s, r, height, c);
    };
}

// Builds a path in a unit square and fits it, proportions kept, into the glyph's area.
Glyph pathGlyph (std::function<Path()> make, float thickness, bool filled = false)
{
    return [=] (Graphics& g, Area r, Colour c, bool lit)
    {
        auto p = make();
        // make() returns a fresh path on every draw. The path is scaled by the area's shorter side
        // and centred, so in a 40 by 30 area it becomes 30 by 30, starting 5 px in from the left.
        // Coordinates outside 0 to 1, such as the plus of floppy that reaches 1.1, land outside
        // that square.
        const float side = juce::jmin (r.getWidth(), r.getHeight());
        p.applyTransform (juce::AffineTransform::scale (side).translated (r.getCentreX() - side * 0.5f, r.getCentreY() - side * 0.5f));
        // Filled glyphs ignore thickness; unlit, they get a halo radius of 0.
        if (filled)
            glowFill (g, p, c, lit ? 4 : 0, 0.8f);
        else
            strokeGlyph (g, p, c, lit, thickness);
    };
}

// Toolbar toggles: a small raised plate, glyph grey when off and orange when on.
FramePainter toolbarButton (Glyph glyph, Colour accent = Palette::orange)
{
    return [=] (Graphics& g, int frame, Area a)
    {
        // Odd frames are lit, so in a two-frame strip frame 1 is on.
        const bool lit = (frame % 2) == 1;
        const auto plate = a.reduced (3.0f, 3.0f);
        raisedPlate (g, plate, 6.0f, juce::Colour (0xff353940), juce::Colour (0xff24272c));
        if (lit)
        {
            g.setColour (accent.withAlpha (0.10f));
            g.fillRoundedRectangle (plate.reduced (1.0f), 5.0f);
        }
        glyph (g, plate.reduced (4.0f, 3.0f), lit ? accent : idleGlyph, lit);
    };
}

// Round hardware buttons with an LED ring; the glyph lights with the ring.
// `centreX` places the button off-centre in its frame, for the parts of a selector whose frames
// overlap on screen.
FramePainter roundPush (Glyph glyph, Colour accent, float centreX = 0.5f)
{
    return [=] (Graphics& g, int frame, Area frameArea)
    {
        const bool lit = frame == 1;
        const float side = juce::jmin (frameArea.getWidth(), frameArea.getHeight());
        // The button is a square of the frame's shorter side, centred vertically and placed at
        // centreX of the width. In a 90 by 90 frame with 0.36, its centre is at x 32.4, so part of
        // the square runs past the frame's left edge.
        const auto a = Area (side, side).withCentre ({ frameArea.getWidth() * centreX, frameArea.getCentreY() });
        roundButton (g, a, accent, lit);
        // The glyph box is 0.6 of the button's side, around its centre: 54 by 54 for a 90 px
        // button.
        const float s = juce::jmin (a.getWidth(), a.getHeight()) * 0.30f;
        glyph (g, Area (a.getCentreX() - s, a.getCentreY() - s, 2.0f * s, 2.0f * s), lit ? accent : idleGlyph, lit);
    };
}

// Pill-shaped selector parts: caption grey when off, lit in the accent.
FramePainter pill (juce::String caption, Colour accent, Area pillArea, float height)
{
    return [=] (Graphics& g, int frame, Area)
    {
        const bool lit = frame == 1;
        // A corner of half the height gives fully round ends. The rim is inset 2 px with a corner
        // 2 px smaller, so it stays concentric with the plate.
        const float corner = pillArea.getHeight() * 0.5f;
        raisedPlate (g, pillArea, corner, juce::Colour (0xff353940), juce::Colour (0xff222529));
        Path rim;
        rim.addRoundedRectangle (pillArea.reduced (2.0f), corner - 2.0f);
        if (lit)
            glowStroke (g, rim, accent, 2.0f, 5, 0.7f);
        else
        {
            // Unlit, the rim keeps a dim shade of the accent rather than the grey of the caption.
            g.setColour (unlit (accent));
            g.strokePath (rim, juce::PathStrokeType (2.0f));
        }
        textGlyph (caption, height) (g, pillArea, lit ? accent : idleGlyph, lit);
    };
}

Path powerSymbol()
{
    Path p;
    // Arc angles run clockwise from 12 o'clock, so the span from 0.6 to 2pi - 0.6 leaves an
    // opening at the top for the stem drawn next.
    p.addCentredArc (0.5f, 0.55f, 0.34f, 0.34f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
    p.startNewSubPath (0.5f, 0.08f);
    p.lineTo (0.5f, 0.5f);
    return p;
}

Path resetSymbol()
{
    Path p;
    p.addCentredArc (0.5f, 0.5f, 0.36f, 0.36f, 0.0f, 0.5f, juce::MathConstants<float>::twoPi - 0.2f, true);
    // Arrow head at the end of the arc.
    const float a = juce::MathConstants<float>::twoPi - 0.2f;
    // This uses the same angle convention as the arc, so the tip is the arc's end point, and the
    // two strokes from it form the arrow head.
    const juce::Point<float> tip (0.5f + 0.36f * std::sin (a), 0.5f - 0.36f * std::cos (a));
    p.startNewSubPath (tip.translated (-0.16f, -0.04f));
    p.lineTo (tip);
    p.lineTo (tip.translated (-0.02f, 0.16f));
    return p;
}

Path lockSymbol()
{
    Path p;
    p.addRoundedRectangle (0.2f, 0.45f, 0.6f, 0.45f, 0.06f);
    p.startNewSubPath (0.32f, 0.45f);
    p.lineTo (0.32f, 0.3f);
    // The shackle arc runs over the top from 9 o'clock to 3 o'clock. Its start, (0.32, 0.3), is
    // where the line above ended, so the outline continues without a break.
    p.addCentredArc (0.5f, 0.3f, 0.18f, 0.18f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
    p.lineTo (0.68f, 0.45f);
    p.startNewSubPath (0.5f, 0.6f);
    p.lineTo (0.5f, 0.74f);
    return p;
}

Path linkSymbol()
{
    Path p;
    p.addRoundedRectangle (0.05f, 0.33f, 0.5f, 0.34f, 0.17f);
    p.addRoundedRectangle (0.45f, 0.33f, 0.5f, 0.34f, 0.17f);
    return p;
}

// An eighth note; `dotted` adds the dot, `triplet` a small 3 (drawn by the caller).
Path noteSymbol (bool dotted)
{
    Path p;
    // Head, stem and flag are closed shapes because noteGlyph fills this path rather than stroking
    // it.
    p.addEllipse (0.22f, 0.62f, 0.3f, 0.22f);
    p.addRectangle (0.47f, 0.12f, 0.06f, 0.62f);
    p.startNewSubPath (0.53f, 0.12f);
    p.cubicTo (0.6f, 0.26f, 0.78f, 0.3f, 0.72f, 0.5f);
    p.cubicTo (0.7f, 0.36f, 0.62f, 0.3f, 0.53f, 0.28f);
    p.closeSubPath();
    if (dotted)
        p.addEllipse (0.62f, 0.66f, 0.12f, 0.12f);
    return p;
}

Glyph noteGlyph (bool dotted, bool triplet)
{
    return [=] (Graphics& g, Area r, Colour c, bool lit)
    {
        // For a triplet the note gives up the left 18% of the width, and a '3' 45% of the height
        // tall goes in the top-left corner, 40% wide and 50% high.
        const auto noteArea = triplet ? r.withTrimmedLeft (r.getWidth() * 0.18f) : r;
        pathGlyph ([dotted] { return noteSymbol (dotted); }, 0.0f, true) (g, noteArea, c, lit);
        if (triplet)
            textGlyph ("3", r.getHeight() * 0.45f) (g, r.withWidth (r.getWidth() * 0.4f).withHeight (r.getHeight() * 0.5f), c, lit);
    };
}

Path floppy (bool plus)
{
    Path p;
    // The body has its top-right corner cut off; the shutter and label rectangles follow. The plus
    // lies partly outside the unit square.
    p.startNewSubPath (0.15f, 0.12f);
    p.lineTo (0.72f, 0.12f);
    p.lineTo (0.85f, 0.25f);
    p.lineTo (0.85f, 0.88f);
    p.lineTo (0.15f, 0.88f);
    p.closeSubPath();
    p.addRectangle (0.3f, 0.12f, 0.36f, 0.22f);
    p.addRectangle (0.28f, 0.55f, 0.44f, 0.33f);
    if (plus)
    {
        p.startNewSubPath (0.9f, 0.52f);
        p.lineTo (0.9f, 0.92f);
        p.startNewSubPath (0.7f, 0.72f);
        p.lineTo (1.1f, 0.72f);
    }
    return p;
}

Path chevron (bool left)
{
    Path p;
    const float x0 = left ? 0.62f : 0.38f, x1 = left ? 0.38f : 0.62f;
    p.startNewSubPath (x0, 0.22f);
    p.lineTo (x1, 0.5f);
    p.lineTo (x0, 0.78f);
    return p;
}

Path menuLines()
{
    Path p;
    for (float y : { 0.3f, 0.5f, 0.7f })
    {
        p.startNewSubPath (0.2f, y);
        p.lineTo (0.8f, y);
    }
    return p;
}

Path cross()
{
    Path p;
    p.startNewSubPath (0.28f, 0.28f);
    p.lineTo (0.72f, 0.72f);
    p.startNewSubPath (0.72f, 0.28f);
    p.lineTo (0.28f, 0.72f);
    return p;
}

Path routing (bool parallel)
{
    Path p;
    if (parallel)
    {
        p.addRectangle (0.36f, 0.18f, 0.28f, 0.22f);
        p.addRectangle (0.36f, 0.6f, 0.28f, 0.22f);
        p.startNewSubPath (0.05f, 0.5f);
        p.lineTo (0.2f, 0.5f);
        p.startNewSubPath (0.2f, 0.29f);
        p.lineTo (0.2f, 0.71f);
        p.startNewSubPath (0.2f, 0.29f);
        p.lineTo (0.36f, 0.29f);
        p.startNewSubPath (0.2f, 0.71f);
        p.lineTo (0.36f, 0.71f);
        p.startNewSubPath (0.64f, 0.29f);
        p.lineTo (0.8f, 0.29f);
        p.lineTo (0.8f, 0.71f);
        p.lineTo (0.64f, 0.71f);
        p.startNewSubPath (0.8f, 0.5f);
        p.lineTo (0.95f, 0.5f);
    }
    else
    {
        p.addRectangle (0.14f, 0.38f, 0.26f, 0.24f);
        p.addRectangle (0.6f, 0.38f, 0.26f, 0.24f);
        p.startNewSubPath (0.0f, 0.5f);
        p.lineTo (0.14f, 0.5f);
        p.startNewSubPath (0.4f, 0.5f);
        p.lineTo (0.6f, 0.5f);
        p.startNewSubPath (0.86f, 0.5f);
        p.lineTo (1.0f, 0.5f);
    }
    return p;
}

Path noiseTrace()
{
    Path p;
    // The fixed seed draws the same 19-point zigzag on every run, each y within 0.5 plus or minus
    // 0.275.
    juce::Random r (742);
    p.startNewSubPath (0.02f, 0.5f);
    for (int i = 1; i <= 18; ++i)
        p.lineTo (0.02f + 0.96f * (float) i / 18.0f, 0.5f + (r.nextFloat() - 0.5f) * 0.55f);
    return p;
}

Path arrowTo()
{
    Path p;
    p.startNewSubPath (0.0f, 0.5f);
    p.lineTo (0.8f, 0.5f);
    p.startNewSubPath (0.55f, 0.3f);
    p.lineTo (0.8f, 0.5f);
    p.lineTo (0.55f, 0.7f);
    return p;
}

// A/B switch: both letters shown, the live slot's letter lit.
void paintStateSwitch (Graphics& g, int frame, Area a)
{
    const auto plate = a.reduced (3.0f);
    raisedPlate (g, plate, 6.0f, juce::Colour (0xff353940), juce::Colour (0xff24272c));
    // The plate splits into halves: frame 0 lights A, frame 1 lights B, and a dark divider runs
    // between them, 6 px short of each end.
    const auto left = plate.withWidth (plate.getWidth() * 0.5f), right = left.withX (left.getRight());
    textGlyph ("A", 24.0f) (g, left, frame == 0 ? Palette::orange : idleGlyph, frame == 0);
    textGlyph ("B", 24.0f) (g, right, frame == 1 ? Palette::orange : idleGlyph, frame == 1);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawVerticalLine ((int) left.getRight(), plate.getY() + 6.0f, plate.getBottom() - 6.0f);
}

// Copy button, four frames: copy to B (off, on), copy to A (off, on).
void paintStateCopy (Graphics& g, int frame, Area a)
{
    // Frames 0 and 1 target B, frames 2 and 3 target A, and odd frames are lit. The arrow takes
    // the left 55% and the letter the right half, so their areas overlap by 5% of the width.
    const bool lit = (frame % 2) == 1;
    const auto target = frame < 2 ? juce::String ("B") : juce::String ("A");
    const auto plate = a.reduced (3.0f);
    raisedPlate (g, plate, 6.0f, juce::Colour (0xff353940), juce::Colour (0xff24272c));
    const auto c = lit ? Palette::orange : idleGlyph;
    pathGlyph (arrowTo, 2.5f) (g, plate.withWidth (plate.getWidth() * 0.55f).reduced (4.0f, 4.0f), c, lit);
    textGlyph (target, 22.0f) (g, plate.withTrimmedLeft (plate.getWidth() * 0.5f), c, lit);
}

// Clock unit: "BPM" over "MS", the chosen unit lit.
void paintClockUnit (Graphics& g, int frame, Area a)
{
    // Each row is half the frame, inset 6 by 4. The row whose index equals the frame is lit, so
    // frame 0 lights BPM and frame 1 lights MS.
    const auto top = a.withHeight (a.getHeight() * 0.5f).reduced (6.0f, 4.0f), bottom = top.translated (0.0f, a.getHeight() * 0.5f);
    for (int row = 0; row < 2; ++row)
    {
        const bool lit = row == frame;
        const auto r = row == 0 ? top : bottom;
        raisedPlate (g, r, 5.0f, juce::Colour (0xff33373e), juce::Colour (0xff222529));
        textGlyph (row == 0 ? "BPM" : "MS", 22.0f) (g, r, lit ? Palette::red : idleGlyph, lit);
    }
}

// Meter mode: captions over the two readouts, the lower part left clear for the numbers.
void paintMeterMode (Graphics& g, int frame, Area a)
{
    const auto kind = frame == 0 ? juce::String ("RMS") : juce::String ("PEAK");
    const auto row = a.withHeight (30.0f);
    // No plate is drawn. In a 270 px frame the IN caption spans x -6 to 83.1 and the OUT caption
    // starts at 173.4, both within the top 30 px.
    text (g, kind + " IN", row.withWidth (a.getWidth() * 0.33f).translated (-6.0f, 0.0f), 22.0f, Palette::caption);
    text (g, kind + " OUT", row.withTrimmedLeft (a.getWidth() * 0.62f).translated (6.0f, 0.0f), 22.0f, Palette::caption);
}
} // namespace

void addButtonImages (std::vector<ImageSpec>& out)
{
    // Adds a two-frame strip: w is the image width and frameH the height of one frame.
    auto two = [&out] (const char* file, int w, int frameH, FramePainter p) { out.push_back ({ file, w, frameH, 2, std::move (p) }); };

    two ("ICON_Close_BTN.png", 58, 38, toolbarButton (pathGlyph (cross, 3.0f)));
    two ("ICON_01_bypass.png", 60, 38, toolbarButton (textGlyph ("BYP", 22.0f), Palette::red));
    two ("ICON_02_phase.png", 58, 38, toolbarButton (textGlyph (juce::String::fromUTF8 ("\xc3\x98"), 26.0f)));
    two ("ICON_04_os.png", 60, 38, toolbarButton (textGlyph (juce::String::fromUTF8 ("2\xc3\x97"), 24.0f)));
    two ("ICON_13_state_switch.png", 96, 38, paintStateSwitch);
    out.push_back ({ "ICON_14_state_copy.png", 64, 38, 4, paintStateCopy });
    two ("ICON_30_menu.png", 46, 38, toolbarButton (pathGlyph (menuLines, 3.0f)));
    two ("ICON_06_save.png", 70, 38, toolbarButton (pathGlyph ([] { return floppy (false); }, 2.5f)));
    two ("ICON_10_save_as.png", 70, 38, toolbarButton (pathGlyph ([] { return floppy (true); }, 2.5f)));
    // The chevrons have no plate and use the caption colour when off, not idleGlyph.
    two ("ICON_07_arrow_LEFT.png", 22, 38, [] (Graphics& g, int f, Area a) { pathGlyph ([] { return chevron (true); }, 3.0f) (g, a.reduced (1.0f, 6.0f), f == 1 ? Palette::orange : Palette::caption, f == 1); });
    two ("ICON_09_arrow_RIGHT.png", 22, 38, [] (Graphics& g, int f, Area a) { pathGlyph ([] { return chevron (false); }, 3.0f) (g, a.reduced (1.0f, 6.0f), f == 1 ? Palette::orange : Palette::caption, f == 1); });
    two ("S_button.png", 50, 24, [] (Graphics& g, int f, Area a)
    {
        raisedPlate (g, a.reduced (2.0f, 1.0f), 5.0f, juce::Colour (0xff353940), juce::Colour (0xff24272c));
        textGlyph ("S", 20.0f) (g, a, f == 1 ? Palette::orange : idleGlyph, f == 1);
    });
    two ("BTN_RMS_PK_switch.png", 270, 65, paintMeterMode);
    two ("ICON_order.png", 126, 38, [] (Graphics& g, int f, Area a)
    {
        // This is always painted as frame 1 in the caption colour, so both frames look lit; the
        // frame only chooses which order is written.
        toolbarButton (textGlyph (f == 0 ? "DLY>REV" : "REV>DLY", 22.0f), Palette::caption) (g, 1, a);
    });
    two ("ICON_routing.png", 62, 38, [] (Graphics& g, int f, Area a)
    {
        // This is also lit in both frames; frame 1 draws the parallel routing and frame 0 the
        // series one.
        toolbarButton (pathGlyph ([f] { return routing (f == 1); }, 2.2f), Palette::caption) (g, 1, a);
    });
    two ("ICON_BBD_NOISE_BTN.png", 63, 38, toolbarButton (pathGlyph (noiseTrace, 2.2f), Palette::red));

    two ("BTN_RED_power.png", 64, 64, roundPush (pathGlyph (powerSymbol, 3.0f), Palette::red));
    two ("BTN_RED_reset.png", 90, 90, roundPush (pathGlyph (resetSymbol, 3.5f), Palette::red));
    two ("BTN_RED_sync.png", 109, 90, roundPush (pathGlyph (linkSymbol, 3.5f), Palette::red));
    two ("BTN_ORNG_lock.png", 90, 90, roundPush (pathGlyph (lockSymbol, 3.5f), Palette::orange));
    two ("BTN_GRN_phase.png", 90, 90, roundPush (textGlyph (juce::String::fromUTF8 ("\xc3\x98"), 34.0f), Palette::green));
    // The rhythm parts overlap on screen: dotted leans left, triplet right.
    two ("BTN_GRN_dotted.png", 90, 90, roundPush (noteGlyph (true, false), Palette::green, 0.36f));
    two ("BTN_GRN_tripple.png", 90, 90, roundPush (noteGlyph (false, true), Palette::green, 0.64f));

    // Ping-pong parts: the first image is captioned L+R, the second L|R. They overlap on screen
    // too, so the first pill leans left and the second right.
    two ("BTN_TRQ_ppong1.png", 109, 90, pill ("L+R", Palette::turquoise, Area (4.0f, 24.0f, 78.0f, 42.0f), 26.0f));
    // A pill 78 wide at x 27 leaves 4 px on the right, mirroring the first pill's 4 px on the
    // left.
    two ("BTN_TRQ_ppong2.png", 109, 90, pill ("L|R", Palette::turquoise, Area (27.0f, 24.0f, 78.0f, 42.0f), 26.0f));

    // This area is shared by the three pills. It leaves 5 px on each side of the 89 px width and 7
    // px above and below within the 51 px height.
    const Area duckPill (5.0f, 7.0f, 79.0f, 37.0f);
    two ("BTN_duck.png", 89, 51, pill ("DUCK", Palette::white, duckPill, 22.0f));
    two ("BTN_rev_duck.png", 89, 51, pill ("KCUD", Palette::white, duckPill, 22.0f));
    two ("BTN_gate.png", 89, 51, pill ("GATE", Palette::white, duckPill, 22.0f));

    two ("BTN_clkrate.png", 75, 77, paintClockUnit);
}
} // namespace Art
