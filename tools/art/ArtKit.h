#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Drawing kit shared by every image of the editor: one palette, one face, one way of lighting.
namespace Art
{
using juce::Colour;
using juce::Graphics;
using juce::Path;
using Area = juce::Rectangle<float>;

// Draws frame `frame` of a strip into `area` (the frame's own coordinates, origin at 0, 0).
using FramePainter = std::function<void (Graphics&, int frame, Area area)>;

// One embedded image: its file name (the resource name is the file name with '.' as '_'), its
// width, the height of one frame, the number of frames stacked top to bottom, and its painter.
struct ImageSpec
{
    juce::String file;
    int width = 0, frameHeight = 0, frames = 1;
    FramePainter paint;
};

void addKnobImages (std::vector<ImageSpec>& out);
void addFaderImages (std::vector<ImageSpec>& out);
void addButtonImages (std::vector<ImageSpec>& out);
void addDisplayImages (std::vector<ImageSpec>& out);
void addBackgroundImages (std::vector<ImageSpec>& out);

juce::Image render (const ImageSpec& spec);

// The face every text of the art is set in; loaded once from the font file before drawing.
// Loading it also loads every glyph of `glyphSet` on the calling thread: the face fills its glyph
// tables lazily and without locks, so workers that draw at once must find them complete.
void loadFace (const juce::File& fontFile);
juce::Font face (float height);
extern const juce::String glyphSet;

// Whether anything drawn on this thread set text since the last call (the call clears it).
bool takeTextDrawn();
// The first text asked for with a character outside `glyphSet` (empty when there was none): such
// text would make the face load a glyph while other threads read it.
juce::String textOutsideGlyphSet();

namespace Palette
{
const Colour red { 0xffe5533d };
const Colour turquoise { 0xff2ec4b6 };
const Colour green { 0xff7bd05a };
const Colour blue { 0xff4f8fe6 };
const Colour white { 0xffe6e9ee };
const Colour orange { 0xfff5a23a };
const Colour amber { 0xffffc45a };
const Colour caption { 0xffc9ced6 };
const Colour dimCaption { 0xff7d848f };
const Colour panelTop { 0xff23262b };
const Colour panelBottom { 0xff1a1c20 };
const Colour sectionTop { 0xff2c3036 };
const Colour sectionBottom { 0xff202327 };
const Colour metalLight { 0xff5a606a };
const Colour metalDark { 0xff16181b };
const Colour recess { 0xff111316 };
} // namespace Palette

// Vertical extent of the section panels on the 1218-high canvas.
constexpr float sectionTopY = 56.0f, sectionBottomY = 1210.0f;

// The unlit shade of an accent: same hue, about a fifth of its brightness.
Colour unlit (Colour accent);

// Fills `r` with the section panels' vertical gradient as it lies at canvas row `canvasY` and
// below, so an overlay image repaints a patch of a section exactly.
void sectionFill (Graphics& g, Area r, float canvasY);

// A soft halo around a path, then the path itself: lit states of lamps, arcs and glyphs.
void glowFill (Graphics& g, const Path& p, Colour c, int radius, float haloAlpha = 0.55f);
void glowStroke (Graphics& g, const Path& p, Colour c, float thickness, int radius, float haloAlpha = 0.55f);

// A raised, rounded plate with a 1 px highlight on top and a shadow below.
void raisedPlate (Graphics& g, Area r, float corner, Colour top, Colour bottom);
// A recessed field (value bars, displays).
void recessedField (Graphics& g, Area r, float corner);

// Text centred in `r` with the face, in `c`; letter spacing in pixels.
void text (Graphics& g, const juce::String& s, Area r, float height, Colour c,
           juce::Justification j = juce::Justification::centred, float spacing = 0.0f);
// Text with a halo, for lit captions.
void glowText (Graphics& g, const juce::String& s, Area r, float height, Colour c, int radius);

// A round push button of hardware style: bezel, cap, and an LED ring that lights in `accent`.
void roundButton (Graphics& g, Area frame, Colour accent, bool lit);

// Angle of position p (0 ... 1) on a 300-degree travel from lower left to lower right.
float travelAngle (float p);

// A filled arc band between two angles.
Path arcBand (float cx, float cy, float radius, float thickness, float from, float to);
} // namespace Art
