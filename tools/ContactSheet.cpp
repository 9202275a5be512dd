// Renders every control style and button type at several values and states, through the real
// look-and-feel classes, into one PNG:
//   k746_contact_sheet <output.png>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/controls/ButtonLAF.h"
#include "gui/controls/ComboBoxLAFs.h"
#include "gui/controls/ExtraComponent.h"
#include "gui/controls/IOMeter.h"
#include "gui/controls/Lamp.h"
#include "gui/controls/LabelComponent.h"
#include "gui/controls/MSlider.h"
#include "gui/controls/SliderLAF.h"
#include "gui/controls/Tapping.h"

namespace
{
// Cells wrap 20 px before this right edge; the image is 2600 tall and main crops it to the rows
// actually used.
constexpr int sheetWidth = 2000;
const juce::Colour backdrop { 0xff262a30 };

// Lays cells out left to right in rows and paints each into the sheet with its caption.
struct Sheet
{
    juce::Image image { juce::Image::ARGB, sheetWidth, 2600, true };
    // Declared after image, so it is constructed on the finished image; it draws into that image
    // for the sheet's whole life.
    juce::Graphics g { image };
    // x, y is the top left of the next cell, starting below the title; rowHeight is the tallest
    // cell in the current row.
    int x = 20, y = 50, rowHeight = 0;

    Sheet()
    {
        g.fillAll (backdrop);
        g.setColour (juce::Colours::white);
        g.setFont (22.0f);
        g.drawText ("Controls at design size: values from minimum to maximum, buttons off and on", 20, 10, 1400, 30, juce::Justification::left);
    }

    void newRow()
    {
        x = 20;
        // 34 px under the tallest cell leaves room for the 18 px caption and a gap.
        y += rowHeight + 34;
        rowHeight = 0;
    }

    void place (juce::Component& c, const juce::String& caption)
    {
        // A cell wider than the usable width still goes on a fresh row at x 20 and runs past the
        // margin.
        if (x + c.getWidth() > sheetWidth - 20)
            newRow();
        {
            // The saved state undoes setOrigin, so offsets do not add up from cell to cell.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, y);
            // Components are painted straight into the sheet without being on screen; true
            // includes their children.
            c.paintEntireComponent (g, true);
        }
        g.setColour (juce::Colour (0xffc9ced6));
        g.setFont (14.0f);
        // Captions get at least 60 px, and x advances by that width plus 18, for example 78 px for
        // the 22-wide prev button.
        g.drawText (caption, x, y + c.getHeight() + 2, juce::jmax (c.getWidth(), 60), 18, juce::Justification::left);
        x += juce::jmax (c.getWidth(), 60) + 18;
        rowHeight = juce::jmax (rowHeight, c.getHeight());
    }
};

// style and mode go to SliderLAF, w and h are the design size, each entry of values becomes one
// cell, and inlineText is copied to inlineValueText.
struct KnobCase
{
    int style, mode, w, h;
    double minimum, maximum, interval;
    std::vector<double> values;
    const char* name;
    int inlineText = 0;
};

void addKnobs (Sheet& sheet)
{
    const KnobCase cases[] {
        { 6, 0, 151, 185, 0, 10, 0, { 0, 5, 10 }, "knob (6)" },
        { 16, 0, 204, 250, 0, 10, 0, { 0, 3.1, 10 }, "regen (16)" },
        { 17, 0, 277, 310, 0, 10, 0, { 0, 4, 10 }, "decay (17)" },
        { 18, 0, 217, 190, 0, 2, 1, { 0, 1, 2 }, "plate size (18)" },
        { 5, 0, 80, 85, 0, 20, 0.1, { 0, 10, 20 }, "offset (5)" },
        { 7, 0, 113, 260, 0, 1, 0, { 0, 0.5, 1 }, "fader GRN L (7)" },
        { 8, 0, 113, 260, 0, 1, 0, { 0, 0.5, 1 }, "GRN R (8)" },
        { 9, 0, 114, 260, 0, 1, 0, { 0.3 }, "BLU L (9)" },
        { 10, 0, 114, 260, 0, 1, 0, { 0.7 }, "BLU R (10)" },
        { 11, 0, 114, 260, 0, 1, 0, { 0.2 }, "WHT L (11)" },
        { 12, 0, 114, 260, 0, 1, 0, { 0.8 }, "WHT R (12)" },
        { 13, 1, 142, 90, 0, 2, 1, { 0, 1, 2 }, "rhythm (13)" },
        { 15, 1, 180, 90, 0, 2, 1, { 0, 1, 2 }, "ping-pong (15)" },
        { 14, 1, 267, 51, 0, 3, 1, { 0, 1, 2, 3 }, "ducking mode (14)" },
        { 20, 2, 126, 38, 0, 6, 1, { 0, 1, 2, 3, 4, 5, 6 }, "mixing law (20)", 1 },
        { 2, 0, 116, 38, -50, -10, 0.1, { -50, -30, -10 }, "noise (2)", 1 },
        { 19, 0, 116, 38, -9, 9, 0.1, { -9, 0, 9 }, "main out (19)", 1 },
    };

    for (const auto& c : cases)
    {
        for (double v : c.values)
        {
            // A parent sized like a module panel, 820 × 1218, for the slider to sit in.
            juce::Component panel;
            panel.setSize (820, 1218);
            // A fresh look and slider per value, so no state from one cell's paint carries into
            // the next.
            LAFs::SliderLAF laf (c.style, c.mode);
            laf.inlineValueText = c.inlineText;
            MSlider slider;
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setRange (c.minimum, c.maximum, c.interval);
            slider.setNumDecimalPlacesToDisplay (1);
            slider.setValue (v, juce::dontSendNotification);
            slider.setLookAndFeel (&laf);
            panel.addAndMakeVisible (slider);
            slider.setBounds (0, 0, c.w, c.h);
            laf.setGeometry ((float) c.w, (float) c.h, 0, 0, 0, 0);
            {
                // Paint once to hook the look to its slider, then show the value label the way a
                // hover leaves it on the first value of each continuous control.
                juce::Image scratch (juce::Image::ARGB, c.w, c.h, true);
                juce::Graphics sg (scratch);
                // This scratch paint hooks the look to its slider, which is what can create
                // valueLabel.
                slider.paintEntireComponent (sg, true);
            }
            // Only continuous controls (mode 0) without inline text, on their first value, and
            // only if the paint made a label.
            if (c.mode == 0 && c.inlineText == 0 && v == c.values.front() && laf.valueLabel != nullptr)
                laf.valueLabel->setAlpha (1.0f);
            sheet.place (slider, juce::String (c.name) + " " + juce::String (v));
            // Detached before laf goes out of scope at the end of this iteration.
            slider.setLookAndFeel (nullptr);
        }
    }
}

void addButtons (Sheet& sheet)
{
    struct ButtonCase { int type, w, h; const char* name; };
    const ButtonCase cases[] {
        { 3, 60, 38, "bypass" },   { 4, 58, 38, "polarity" }, { 5, 60, 38, "oversampling" }, { 26, 63, 38, "noise" },
        { 18, 126, 38, "order" },  { 23, 62, 38, "routing" }, { 7, 96, 38, "A/B" },          { 8, 64, 38, "copy" },
        { 9, 46, 38, "menu" },     { 12, 70, 38, "save" },    { 13, 70, 38, "save as" },     { 14, 22, 38, "prev" },
        { 15, 22, 38, "next" },    { 1, 58, 38, "close" },    { 16, 65, 32, "size" },        { 25, 64, 64, "power" },
        { 24, 90, 90, "reset" },   { 21, 90, 90, "lock" },    { 22, 109, 90, "sync" },       { 27, 90, 90, "phase" },
        { 19, 109, 90, "L|R" },    { 20, 109, 90, "L+R" },    { 28, 75, 77, "clock unit" },  { 17, 270, 65, "meter mode" },
    };
    for (const auto& c : cases)
        for (int state = 0; state < (c.type == 8 ? 4 : 2); ++state)
        {
            LAFs::ButtonLAF laf (c.type, false, false);
            juce::ToggleButton button;
            button.setLookAndFeel (&laf);
            button.setBounds (0, 0, c.w, c.h);
            laf.setGeometry ((float) c.w, (float) c.h, 0, 0, 0, 0);
            laf.setAlternateFrames (state >= 2);
            button.setToggleState ((state % 2) == 1, juce::dontSendNotification);
            sheet.place (button, juce::String (c.name) + ((state % 2) == 1 ? " on" : " off"));
            button.setLookAndFeel (nullptr);
        }
}

void addDisplays (Sheet& sheet)
{
    sheet.newRow();
    // Three ring kinds at three values each; the white ring has a smaller design size than the
    // other two.
    for (int kind : { ExtraComponent::redRing, ExtraComponent::turquoiseRing, ExtraComponent::whiteRing })
        for (float v : { 0.0f, 0.5f, 1.0f })
        {
            ExtraComponent ring (kind, [v] { return v; });
            ring.setSize (kind == ExtraComponent::whiteRing ? 177 : 251, kind == ExtraComponent::whiteRing ? 168 : 238);
            // One timer step by hand before painting, as the component's own timer would run it.
            ring.timerCallback (0);
            sheet.place (ring, "ring " + juce::String (kind) + " " + juce::String (v));
        }

    ExtraComponent stars (ExtraComponent::starField, nullptr);
    stars.setSize (368, 391);
    // Pumps the message loop 20 ms at a time until the background decoding has produced frames.
    while (stars.frames.isEmpty()) // decoded in the background
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    sheet.place (stars, "star field");

    for (double brightness : { 0.0, 1000.0 })
    {
        Lamp lamp ([] { return 1.0f; });
        lamp.setSize (90, 90);
        // Setting current and target together gives the finished brightness with no fade in
        // between.
        lamp.brightness.setCurrentAndTargetValue (brightness);
        sheet.place (lamp, brightness > 0 ? "lamp lit" : "lamp");
    }
    for (double glow : { 0.0, 1.0 })
    {
        Tapping pad (nullptr, false);
        pad.setSize (109, 90);
        pad.glow.setCurrentValue (glow);
        sheet.place (pad, glow > 0 ? "tap pressed" : "tap");
    }

    IOMeter meter ([] { return -12.0f; }, [] { return -6.5f; }, [] { return -3.0f; }, [] { return 0.4f; });
    meter.setSize (300, 35);
    // A single poll takes the four values from the functions above before painting.
    meter.timerCallback (IOMeter::pollTimer);
    sheet.place (meter, "level readout (peaks)");

    // A typical clock and the longest texts of its range.
    for (const char* text : { "120.0 bpm", "72000.0 bpm", "18000.0 ms" })
    {
        LabelComponent readout ([text] { return juce::String (text); });
        readout.setSize (130, 35);
        readout.timerCallback (LabelComponent::pollTimer);
        // Forced opaque so the readout shows without waiting for a fade.
        readout.setAlpha (1.0f);
        sheet.place (readout, "clock readout");
    }

    TimeSignLAF noteLook;
    noteLook.markEnabled = true;
    // Index 2 is the marked entry, so the first box shows the mark and the second, at 4, does not.
    noteLook.markedIndex = 2;
    for (int index : { 2, 4 })
    {
        juce::ComboBox box;
        for (int i = 1; i <= 7; ++i)
            box.addItem (juce::StringArray { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" }[i - 1], i);
        box.setLookAndFeel (&noteLook);
        box.setSize (90, 37);
        box.setSelectedItemIndex (index, juce::dontSendNotification);
        // The box sets its text colour while painting; paint twice so its label shows it.
        juce::Image scratch (juce::Image::ARGB, 90, 37, true);
        juce::Graphics sg (scratch);
        // The first paint is only there to set the box's text colour; place paints it again into
        // the sheet.
        box.paintEntireComponent (sg, true);
        sheet.place (box, index == 2 ? "note (marked)" : "note");
        box.setLookAndFeel (nullptr);
    }

    ComboBoxLAF presetLook;
    juce::ComboBox presets;
    presets.addItem ("Default", 1);
    presets.setSelectedId (1, juce::dontSendNotification);
    presets.setLookAndFeel (&presetLook);
    presets.setSize (250, 38);
    sheet.place (presets, "preset list");
    presets.setLookAndFeel (nullptr);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        // A missing output path ends the program with status 2.
        std::fprintf (stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    // The GUI runtime must exist before any component or look-and-feel is created.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    Sheet sheet;
    addKnobs (sheet);
    sheet.newRow();
    addButtons (sheet);
    addDisplays (sheet);

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // JUCE's FileOutputStream writes after existing content, so an old file is deleted first.
    target.deleteFile();
    juce::FileOutputStream out (target);
    // Crops to the bottom of the last row plus 40 px for its captions, never taller than the
    // image.
    const auto used = sheet.image.getClippedImage ({ 0, 0, sheetWidth, juce::jmin (sheet.image.getHeight(), sheet.y + sheet.rowHeight + 40) });
    // Status 1 if the file cannot be opened or the PNG cannot be written.
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (used, out))
        return 1;
    std::printf ("contact sheet: %s\n", target.getFullPathName().toRawUTF8());
    return 0;
}
