/*
 * Tests two combo-box looks by drawing into throwaway images and reading back pixels, colours and
 * popup options. ComboBoxLAF marks its list shown once any item is drawn, and spreads long lists
 * over several columns. TimeSignLAF sets the box's text colour while drawing the box, picking it
 * by whether the selected index is the marked one. It also sizes separators and items in the open
 * list.
 */
#include "ControlTestSupport.h"

#include "gui/controls/ComboBoxLAFs.h"

using namespace k746test;

namespace
{
// Draws a single active item with no submenu, shortcut, icon or colour override, filling the whole
// image.
void drawItem (juce::LookAndFeel_V4& laf, juce::Image& into, bool highlighted, bool ticked, const juce::String& text)
{
    juce::Graphics g (into);
    laf.drawPopupMenuItem (g, into.getBounds(), false, true, highlighted, ticked, false, text, {}, nullptr, nullptr);
}
} // namespace

TEST (ComboBoxLAF, DrawingTheListMarksItShownAndLooksLikeThePresetList)
{
    ComboBoxLAF laf;
    EXPECT_FALSE (laf.presetPopupShown);

    juce::Image item (juce::Image::ARGB, 200, 24, true);
    drawItem (laf, item, false, true, "Default");
    EXPECT_TRUE (laf.presetPopupShown); // and nothing clears it
    EXPECT_EQ (item.getPixelAt (0, 0), juce::Colour (0xff000000));     // 1 px black frame
    EXPECT_EQ (item.getPixelAt (150, 3), juce::Colour (0xffc9c9c9));   // light-grey item

    juce::Image highlighted (juce::Image::ARGB, 200, 24, true);
    drawItem (laf, highlighted, true, false, "Default");
    // The highlight covers the item's right-hand side, so a pixel near the right edge shows the
    // highlight colour instead of the light grey.
    EXPECT_EQ (highlighted.getPixelAt (190, 3), laf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
}

TEST (ComboBoxLAF, LongPresetListsOpenInSeveralColumns)
{
    ComboBoxLAF laf;
    juce::ComboBox box;
    juce::Label label;
    label.setSize (100, 20);
    box.setSize (250, 20);
    for (int i = 1; i <= 31; ++i)
        box.addItem ("Preset " + juce::String (i), i);

    const auto options = laf.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getMinimumNumColumns(), 3); // 31 / 15 + 1
    EXPECT_EQ (options.getMaximumNumColumns(), 9);
    EXPECT_EQ (options.getMinimumWidth(), 250);
    EXPECT_EQ (options.getStandardItemHeight(), 20);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), laf.menuColour);
}

TEST (TimeSignLAF, MarkedItemIsOrangeOthersYellowAndDrawingMarksTheListShown)
{
    TimeSignLAF delayLook, reverbLook;
    delayLook.markEnabled = true;
    delayLook.markedIndex = 2;

    juce::ComboBox box;
    for (int i = 1; i <= 7; ++i)
        box.addItem ("1/" + juce::String (1 << (i - 1)), i);
    // The image only gives drawComboBox a target; the test reads the colour the look leaves on the
    // box.
    juce::Image unused (juce::Image::ARGB, 90, 37, true);
    juce::Graphics g (unused);

    struct Case { TimeSignLAF* look; int selectedIndex; juce::uint32 expected; };
    const Case cases[] {
        { &delayLook, 2, TimeSignLAF::markedColour }, // "1/4" on the delay panel
        { &delayLook, 1, TimeSignLAF::itemColour },
        { &reverbLook, 2, TimeSignLAF::itemColour },  // the reverb panel marks nothing
    };
    for (const auto& c : cases)
    {
        box.setSelectedItemIndex (c.selectedIndex, juce::dontSendNotification);
        c.look->drawComboBox (g, 90, 37, false, 0, 0, 0, 0, box);
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (c.expected)) << c.selectedIndex;
    }

    // In the open list the marked item is orange even when highlighted.
    juce::PopupMenu::Item third;
    // Item IDs run one above the indices, so ID 3 is index 2, the marked index.
    third.itemID = 3;
    third.text = "1/4";
    EXPECT_FALSE (delayLook.popupShown);
    juce::Image item (juce::Image::ARGB, 90, 30, true);
    juce::Graphics gi (item);
    delayLook.drawPopupMenuItemWithOptions (gi, item.getBounds(), true, third, {});
    EXPECT_EQ (delayLook.itemTextColour, juce::Colour (TimeSignLAF::markedColour));
    EXPECT_TRUE (delayLook.popupShown);

    int w = 0, h = 0;
    // A separator asks for a 50 x 3 slot; a normal item keeps the standard height and is wider
    // than that height.
    delayLook.getIdealPopupMenuItemSize ({}, true, 30, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 3);
    delayLook.getIdealPopupMenuItemSize ("1/16", false, 30, w, h);
    EXPECT_EQ (h, 30);
    EXPECT_GT (w, 30);
}
