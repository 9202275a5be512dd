/*
 * Implements two popup and combo-box looks that share file-local helpers. Each helper draws one
 * part of a menu item and takes its room out of the item rectangle in order: icon or tick on the
 * left, sub-menu arrow on the right, text in what is left, and the shortcut right-justified over
 * that same remaining area. ComboBoxLAF paints the preset list as framed grey cells with black
 * text and picks its column count from the item count. TimeSignLAF colours each item by its id
 * through drawPopupMenuItemWithOptions, sizes items from the popup font, and recolours and centres
 * the closed box's label while drawing. Both set their shown flag whenever a list item is drawn.
 */
#include "ComboBoxLAFs.h"

namespace
{
// Separator line and sub-menu arrow, as the framework's own list draws them.
void drawSeparator (juce::LookAndFeel& laf, juce::Graphics& g, const juce::Rectangle<int>& area)
{
    // Insets 5 px on each side and drops to the middle row. For example, a height of 9 moves down
    // roundToInt(4.0) = 4 rows and draws the 1 px line on row 4 of rows 0 to 8.
    auto r = area.reduced (5, 0);
    r.removeFromTop (juce::roundToInt (((float) r.getHeight() * 0.5f) - 0.5f));
    g.setColour (laf.findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
    g.fillRect (r.removeFromTop (1));
}

void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r, float arrowHeight)
{
    // Takes arrowHeight pixels off the right of r, so the text that follows stays clear of it. The
    // chevron points right, is 0.6 of arrowHeight wide, and is stroked at 2 px.
    const auto x = static_cast<float> (r.removeFromRight ((int) arrowHeight).getX());
    const auto halfH = static_cast<float> (r.getCentreY());
    juce::Path path;
    path.startNewSubPath (x, halfH - arrowHeight * 0.5f);
    path.lineTo (x + arrowHeight * 0.6f, halfH);
    path.lineTo (x, halfH + arrowHeight * 0.5f);
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

// Icon or tick in the item's icon area; removes the icon's room from r.
void drawIconOrTick (juce::LookAndFeel& laf, juce::Graphics& g, juce::Rectangle<int>& r,
                     const juce::Drawable* icon, bool isTicked)
{
    // The icon area is the row height minus 5, capped at r's width: a 200 by 20 row gives 15 px.
    // An icon also takes a further half row (10 px) of gap, while a tick is fitted into the area
    // narrowed by a fifth of its width on each side, with no gap.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), juce::roundToInt ((float) r.getHeight()) - 5)).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt ((float) r.getHeight() * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = laf.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }
}

void drawShortcut (juce::Graphics& g, const juce::Font& font, const juce::String& shortcut, juce::Rectangle<int> r)
{
    // An empty shortcut returns before setFont, so the caller's font stays selected.
    if (shortcut.isEmpty())
        return;
    auto f2 = font;
    // The shortcut is drawn at three quarters of the item font's height and 95% width.
    f2.setHeight (f2.getHeight() * 0.75f);
    f2.setHorizontalScale (0.95f);
    g.setFont (f2);
    g.drawText (shortcut, r, juce::Justification::centredRight, true);
}
} // namespace

//==================================================================================================
void ComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (menuColour);
}

void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    // Each item repaints its whole cell in the menu colour with a 1 px black frame, so the list
    // appears as bordered cells.
    g.setColour (menuColour);
    g.fillRect (area.withZeroOrigin());
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (0, 0, area.getWidth(), area.getHeight(), 1);

    if (isSeparator)
    {
        drawSeparator (*this, g, area);
    }
    else
    {
        auto r = area.reduced (1);
        // Only active items get the highlight. Inactive items are drawn in black at half alpha.
        if (isHighlighted && isActive)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
            g.setColour (highlightedTextColour);
        }
        else
        {
            g.setColour (juce::Colour (0xff000000).withAlpha (isActive ? 1.0f : 0.5f));
        }

        // The side padding is the smaller of 5 px and a twentieth of the width: a 60 px item gets
        // 3 px.
        r.reduce (juce::jmin (5, area.getWidth() / 20), 0);
        auto font = getPopupMenuFont();
        // Shrinks the font to the row so the single-line text fits the cell's height.
        if (font.getHeight() > (float) r.getHeight())
            font.setHeight ((float) r.getHeight());
        g.setFont (font);

        drawIconOrTick (*this, g, r, icon, isTicked);
        if (hasSubMenu)
            drawSubMenuArrow (g, r, 0.6f * getPopupMenuFont().getAscent());

        r.removeFromRight (3);
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
        drawShortcut (g, font, shortcutKeyText, r);
    }

    // Set on every item draw. Nothing in this class clears it.
    presetPopupShown = true;
}

void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Square corners inside a property panel's choice component, 3 px rounded corners elsewhere.
    const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<int> boxBounds (0, 0, width, height);

    g.setColour (menuColour);
    g.fillRoundedRectangle (boxBounds.toFloat(), corner);
    // Forces the box's text colour to black on every draw, overriding any colour set on the box.
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The outline is inset half a pixel so the 1 px stroke lies on whole pixels. jmax keeps a box
    // of zero size from producing a negative rectangle.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0)), corner, 1.0f);

    const int halfHeight = height / 2;
    juce::Path chevron;
    // A downward chevron 14 px wide whose right end sits 8 px from the edge. For example, width
    // 100 and height 24 give the points (78, 10), (85, 15) and (92, 10).
    chevron.startNewSubPath ((float) (width - 22), (float) (halfHeight - 2));
    chevron.lineTo ((float) (width - 15), (float) (halfHeight + 3));
    chevron.lineTo ((float) (width - 8), (float) (halfHeight - 2));
    // The chevron drops to 20% alpha while the box is disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, juce::PathStrokeType (2.0f));
}

juce::PopupMenu::Options ComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    box.setColour (juce::ComboBox::backgroundColourId, menuColour);

    // Counts the top-level items with a non-zero id. Separators and other id-0 items do not count.
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().itemID != 0)
            ++items;

    // One column per 15 items, plus one, up to 9: for example, 40 items ask for at least 3
    // columns. The list is at least as wide as the box and its rows as tall as the label.
    return juce::PopupMenu::Options().withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMinimumNumColumns (items / 15 + 1)
        .withMaximumNumColumns (9)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}

//==================================================================================================
juce::Colour TimeSignLAF::colourForIndex (int index) const
{
    // The marked colour appears only while markEnabled is set and the index matches; the default
    // markedIndex of 1 is the second item. Every other index, including -1, gets itemColour.
    return juce::Colour (markEnabled && index == markedIndex ? markedColour : itemColour);
}

void TimeSignLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (menuBackground);
}

void TimeSignLAF::preparePopupMenuWindow (juce::Component& window)
{
    window.setOpaque (false);
}

void TimeSignLAF::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    // Takes item ids to run 1, 2, 3 in list order, so that id - 1 is the same zero-based index
    // drawComboBox uses for the closed box. The colour is kept in a member so a pointer to it can
    // be passed on.
    itemTextColour = colourForIndex (item.itemID - 1);
    // A sub-menu arrow appears for a sub-menu that has items, or for any id-0 item that carries a
    // sub-menu.
    const bool hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);
    drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, hasSubMenu,
                       item.text, item.shortcutKeyDescription, item.image.get(), &itemTextColour);
}

void TimeSignLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    popupShown = true;
    // The text is sized to 90% of the item's height, independent of the popup font.
    const juce::Font font ((float) area.getHeight() * 0.9f);
    g.setFont (font);
    g.setColour (menuBackground);
    g.fillRect (area.withZeroOrigin());

    if (isSeparator)
    {
        drawSeparator (*this, g, area);
        return;
    }

    const auto colour = textColour != nullptr ? *textColour : itemTextColour;
    auto r = area.reduced (1);
    if (isHighlighted && isActive)
    {
        // The highlight is a translucent black fill. The text stays in the item colour on top of
        // it.
        g.setColour (juce::Colour (0xb2000000));
        g.fillRect (r);
    }
    else
    {
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    g.setColour (colour);
    // The icon or tick is drawn in the item colour, before the arrow and the text take their
    // places.
    drawIconOrTick (*this, g, r, icon, isTicked);
    if (hasSubMenu)
        drawSubMenuArrow (g, r, 0.6f * getPopupMenuFont().getAscent());

    r.removeFromRight (3);
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    drawShortcut (g, font, shortcutKeyText, r);
}

void TimeSignLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator gets a tenth of the standard height, or 10 px when there is none: a standard
        // height of 30 gives 3 px.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // Caps the font so that 1.3 times its height fits the standard row: a 26 px row allows at most
    // 20 px. The width adds one row height to the text for the icon area.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight;
}

juce::PopupMenu::Options TimeSignLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // A minimum width of 10 and a single column let the list be narrower than the box, shrinking
    // to its items.
    box.setColour (juce::ComboBox::backgroundColourId, menuBackground);
    return juce::PopupMenu::Options().withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (10)
        .withMinimumNumColumns (1)
        .withMaximumNumColumns (9)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}

void TimeSignLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // The closed box takes the colour of the selected index. With nothing selected the index is
    // -1, which gets itemColour unless markedIndex is also -1.
    box.setColour (juce::ComboBox::textColourId, colourForIndex (box.getSelectedItemIndex()));

    // The box's text label is its only child; centre its text.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getJustificationType() != juce::Justification::centred)
        {
            // Changed only when the label is not already centred, so repeated draws do not keep
            // requesting repaints.
            label->setJustificationType (juce::Justification::centred);
            label->repaint();
        }
}

void TimeSignLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans the box from a 1 px offset, with its font at 90% of the box height, matching
    // the list items.
    label.setFont (juce::Font ((float) box.getHeight() * 0.9f));
    label.setBounds (1, 1, box.getWidth(), box.getHeight());
}

void TimeSignLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);
    g.setColour (juce::Colour (0xffff0000));
    g.drawRect (0, 0, label.getWidth(), label.getHeight(), 1);
    // The placeholder text goes inside the label's border. It may use as many lines as whole font
    // heights fit, and at least one.
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawFittedText (box.getTextWhenNothingSelected(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), 0.0f);
}
