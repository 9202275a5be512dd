/*
 * Paints the two full-canvas background images, which differ only in which panel holds the delay
 * and which the reverb. paintBackground lays down the panel gradient and a seeded row texture,
 * then the top bar, the two module sections at the panel x picked by delayLeft, and the global
 * section at fixed coordinates. Later calls paint over earlier ones. Every plate and caption is
 * placed from a DesignLayout rectangle shifted by its panel's x, so moving a rectangle in the
 * layout moves its caption with it.
 */
#include "ArtKit.h"

#include "gui/editor/DesignLayout.h"

namespace Art
{
namespace
{
using DesignLayout::Rect;
namespace Main = DesignLayout::Main;
namespace Delay = DesignLayout::Delay;
namespace Reverb = DesignLayout::Reverb;

constexpr float captionSize = 22.0f;

// Converts a layout rectangle to a drawing area and shifts only x by dx, so one panel-relative
// rectangle can land on either panel.
Area area (Rect r, float dx = 0.0f) { return { r.x + dx, r.y, r.w, r.h }; }

void caption (Graphics& g, const juce::String& s, Area r, Colour c = Palette::caption)
{
    text (g, s, r, captionSize, c, juce::Justification::centred, 1.5f);
}

// Bottom of a standard knob's image inside its slider: the square frame is as wide as the slider
// and centred at 0.8 of the slider's half height.
float knobImageBottom (Rect r) { return r.y + 0.4f * r.h + 0.5f * r.w; }

// Places a 28 px caption 1 px below the knob image's bottom edge, as wide as the slider. For a
// slider at y 100 that is 200 high and 120 wide, the image bottom is 100 + 80 + 60 = 240, so the
// caption spans 241 to 269.
void captionUnderKnob (Graphics& g, const juce::String& s, Rect r, float dx)
{
    caption (g, s, { r.x + dx, knobImageBottom (r) + 1.0f, r.w, 28.0f });
}

// The fader images leave their lowest rows clear for this caption.
void captionUnderFader (Graphics& g, const juce::String& s, Rect r, float dx)
{
    // The box starts 218 px below the fader's top and reaches 10 px past each of its sides, so a
    // caption wider than the fader stays centred on it.
    caption (g, s, { r.x + dx - 10.0f, r.y + 218.0f, r.w + 20.0f, 26.0f });
}

void captionAbove (Graphics& g, const juce::String& s, Rect r, float dx)
{
    caption (g, s, { r.x + dx, r.y - 27.0f, r.w, 26.0f });
}

void captionBelow (Graphics& g, const juce::String& s, Rect r, float dx, float gap = 0.0f)
{
    caption (g, s, { r.x + dx, r.bottom() + gap, r.w, 26.0f });
}

void title (Graphics& g, const juce::String& s, Area r, Colour accent, juce::Justification j = juce::Justification::centredLeft)
{
    text (g, s, r, 26.0f, accent, j, 2.5f);
}

void sectionPlate (Graphics& g, Area r)
{
    raisedPlate (g, r, 14.0f, Palette::sectionTop, Palette::sectionBottom);
}

void modulePlate (Graphics& g, float x)
{
    sectionPlate (g, { x + 8.0f, sectionTopY, Main::panelWidth - 16.0f, sectionBottomY - sectionTopY });
}

void delaySection (Graphics& g, float x)
{
    // x is the panel's left edge. Every Delay rectangle is panel-relative and gets x added through
    // area() or through the dx of the caption helpers.
    modulePlate (g, x);
    title (g, "BBD DELAY", { x + 24.0f, 66.0f, 150.0f, 40.0f }, Palette::red);

    caption (g, "TEMPO", area ({ Delay::tempoLamp.x - 8.0f, Delay::tempoLamp.bottom() - 8.0f, 106.0f, 26.0f }, x));
    captionUnderKnob (g, "CLOCK", Delay::clockRate, x);
    captionAbove (g, "SYNC", Delay::lock, x);
    caption (g, "NOTE", area ({ Delay::noteBox.x, Delay::noteBox.y - 27.0f, Delay::rhythm.x - Delay::noteBox.x, 26.0f }, x));
    caption (g, "OFFSET", area ({ Delay::offsetLeftStereo.x, Delay::offsetLeftStereo.y - 4.0f, Delay::offsetRightStereo.right() - Delay::offsetLeftStereo.x, 26.0f }, x));
    caption (g, "L", area ({ Delay::monoCaption.x, Delay::monoCaption.y, 24.0f, 28.0f }, x));
    caption (g, "R", area ({ Delay::offsetRightStereo.right() - 20.0f, Delay::monoCaption.y, 24.0f, 28.0f }, x));
    captionBelow (g, "RHYTHM", Delay::rhythm, x);
    captionUnderKnob (g, "TEXTURE", Delay::texture, x);

    // Regeneration: its name under the big knob and the scale 0 ... 10 on the click targets.
    const auto& k = Delay::regen;
    // 0.4 * h is where the frame's centre sits in the slider, 102.5 is half the frame's height and
    // 2 px is the gap. For k.y 300 and k.h 400 the caption starts at 300 + 160 + 104.5 = 564.5.
    caption (g, "REGEN", area ({ k.x, k.y + 0.4f * k.h + 102.5f + 2.0f, k.w, 28.0f }, x)); // under the 205-high frame
    for (int i = 0; i <= 10; ++i)
    {
        // The middle number, 5, gets its own wider target. Only 0, 5 and 10 pass i % 5 == 0, so
        // those three are drawn brighter than the rest.
        const float w = i == 5 ? Delay::regenMiddleButtonWidth : Delay::regenButtonSize;
        const Area r (k.x + k.w * Delay::regenFx[i] + x, k.y + k.h * Delay::regenFy[i], w, Delay::regenButtonSize);
        text (g, juce::String (i), r, 24.0f, i % 5 == 0 ? Palette::caption : Palette::dimCaption);
    }

    captionBelow (g, "PING-PONG", Delay::pingPong, x);
    captionUnderKnob (g, "MOD RATE", Delay::modRate, x);
    captionUnderKnob (g, "MOD DEPTH", Delay::modDepth, x);
    captionUnderKnob (g, "SAT", Delay::sat, x);
    captionUnderFader (g, "HPF", Delay::hpf, x);
    captionUnderKnob (g, "BW", Delay::bandwidth, x);
    captionUnderFader (g, "LPF", Delay::lpf, x);
    captionUnderFader (g, "INPUT", Delay::input, x);
    captionBelow (g, "PHASE", Delay::phase, x, -12.0f);
    captionUnderKnob (g, "MIX", Delay::mix, x);
    captionUnderFader (g, "OUTPUT", Delay::output, x);
}

void reverbSection (Graphics& g, float x)
{
    modulePlate (g, x);
    title (g, "PLATE REVERB", { x + 22.0f, 66.0f, 218.0f, 40.0f }, Palette::turquoise);

    // Reverb knob and button rectangles carry knobCanvasOffset, so they shift by x minus that
    // offset. noteBox shifts by x alone, which is why its caption's width also takes the offset
    // off rhythm.x.
    const float k = x - Reverb::knobCanvasOffset; // knob and button rectangles
    captionUnderKnob (g, "PRE-DELAY", Reverb::preDelay, k);
    captionAbove (g, "SYNC", Reverb::lock, k);
    caption (g, "NOTE", area ({ Reverb::noteBox.x, Reverb::noteBox.y - 27.0f, Reverb::rhythm.x - Reverb::knobCanvasOffset - Reverb::noteBox.x, 26.0f }, x));
    captionBelow (g, "RHYTHM", Reverb::rhythm, k);
    captionUnderKnob (g, "DAMPING", Reverb::damping, k);

    const auto& d = Reverb::decay;
    // For d.y 300 and d.h 400 the caption starts at 300 + 170 - 130 + 262 = 602.
    caption (g, "DECAY", { d.x + k, d.y + 0.85f * 0.5f * d.h - 130.0f + 262.0f, d.w, 28.0f });
    captionUnderKnob (g, "DIFF 1", Reverb::diffusionOne, k);
    captionUnderKnob (g, "DIFF 2", Reverb::diffusionTwo, k);

    // Plate size: the numbers of the three plates on their click targets, the name below.
    const auto& p = Reverb::plateSize;
    for (int i = 0; i < 3; ++i)
    {
        // plateGy is subtracted, so a larger fraction lifts the number higher above p.y.
        const Area r (p.x + k + p.w * Reverb::plateFx[i], p.y - p.h * Reverb::plateGy[i], Reverb::plateButtonSize, Reverb::plateButtonSize);
        text (g, juce::String (i + 1), r, 26.0f, Palette::caption);
    }
    caption (g, "PLATE", { p.x + k, p.y + 136.0f, p.w, 28.0f });

    captionUnderKnob (g, "SAT", Reverb::sat, k);
    captionUnderFader (g, "HPF", Reverb::hpf, k);
    captionUnderKnob (g, "BW", Reverb::bandwidth, k);
    captionUnderFader (g, "LPF", Reverb::lpf, k);
    captionUnderFader (g, "INPUT", Reverb::input, k);
    captionUnderKnob (g, "MIX", Reverb::mix, k);
    captionUnderFader (g, "OUTPUT", Reverb::output, k);
}

void globalSection (Graphics& g)
{
    // The global section sits at fixed canvas coordinates, so its Main rectangles get no shift.
    sectionPlate (g, { 1640.0f, sectionTopY, 356.0f, sectionBottomY - sectionTopY });

    caption (g, "CLIP", area ({ Main::clipLamp.x, Main::clipLamp.bottom() - 12.0f, Main::clipLamp.w, 26.0f }));
    caption (g, "RESET", area ({ Main::reset.x, Main::reset.bottom() - 10.0f, Main::reset.w, 26.0f }));
    title (g, "DUCKER", { 1760.0f, 412.0f, 226.0f, 36.0f }, Palette::white, juce::Justification::centredRight);

    // THRESH, SAT and OUT sit 2 px above the knob image's bottom, where captionUnderKnob would
    // place them 1 px below it.
    caption (g, "THRESH", area ({ Main::duckThreshold.x, knobImageBottom (Main::duckThreshold) - 2.0f, Main::duckThreshold.w, 28.0f }));
    captionUnderFader (g, "RATIO", Main::duckRatio, 0.0f);
    captionUnderFader (g, "RELEASE", Main::duckRelease, 0.0f);

    title (g, "WET", { 1656.0f, 772.0f, 100.0f, 36.0f }, Palette::amber);
    captionUnderKnob (g, "MIX", Main::wetMix, 0.0f);
    caption (g, "SAT", area ({ Main::wetSat.x, knobImageBottom (Main::wetSat) - 2.0f, Main::wetSat.w, 28.0f }));
    caption (g, "OUT", area ({ Main::wetOut.x, knobImageBottom (Main::wetOut) - 2.0f, Main::wetOut.w, 28.0f }));

    // The level readouts sit in a recessed field under their captions.
    const auto meter = area (Main::levelMeter).expanded (2.0f, 3.0f);
    recessedField (g, meter, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark line runs down the field's centre, 5 px short of each end, and divides the two
    // readouts.
    g.drawVerticalLine ((int) meter.getCentreX(), meter.getY() + 5.0f, meter.getBottom() - 5.0f);
}

void topBar (Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1d21), 0.0f, 0.0f, juce::Colour (0xff131417), 0.0f, 54.0f, false));
    g.fillRect (0.0f, 0.0f, Main::width, 54.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // A faint light row at 53 over a dark row at 54 draws the bar's lower edge as a bevel.
    g.drawHorizontalLine (53, 0.0f, Main::width);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawHorizontalLine (54, 0.0f, Main::width);

    // Groups: engine switches, noise, routing, presets, A/B, mixing law and level, options.
    for (float x : { 212.0f, 410.0f, 545.0f, 618.0f, 1238.0f, 1420.0f, 1655.0f, 1925.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawVerticalLine ((int) x, 10.0f, 44.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawVerticalLine ((int) x + 1, 10.0f, 44.0f);
    }
    recessedField (g, area (Main::presetBar).expanded (3.0f, 2.0f), 6.0f);
    text (g, "MIX LAW", { 1430.0f, 8.0f, 225.0f, 38.0f }, 22.0f, Palette::dimCaption, juce::Justification::centredRight, 1.5f);
}

void paintBackground (Graphics& g, bool delayLeft)
{
    g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, 0.0f, Palette::panelBottom, 0.0f, Main::height, false));
    g.fillAll();

    // Brushed texture: every row a touch lighter or darker (seeded, so every run draws the same).
    juce::Random random (1218);
    for (int y = 0; y < (int) Main::height; ++y)
    {
        // v lies in -0.5 to 0.5. Positive rows lighten and negative rows darken, at an alpha of at
        // most 0.025. The fixed seed makes the rows the same on every run.
        const float v = random.nextFloat() - 0.5f;
        g.setColour ((v > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (v) * 0.05f));
        g.fillRect (0, y, (int) Main::width, 1);
    }

    // These are drawn after the texture, so the bar and the section plates paint over it.
    topBar (g);
    delaySection (g, delayLeft ? Main::leftPanelX : Main::rightPanelX);
    reverbSection (g, delayLeft ? Main::rightPanelX : Main::leftPanelX);
    globalSection (g);
}
} // namespace

void addBackgroundImages (std::vector<ImageSpec>& out)
{
    // DR puts the delay on the left panel and RD puts the reverb there. Both are single frames,
    // and their painters ignore the frame and the area.
    out.push_back ({ "_K746_background_DR.png", 2002, 1218, 1, [] (Graphics& g, int, Area) { paintBackground (g, true); } });
    out.push_back ({ "_K746_background_RD.png", 2002, 1218, 1, [] (Graphics& g, int, Area) { paintBackground (g, false); } });
}
} // namespace Art
