#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset list: a light-grey box with a chevron and a light-grey list with black text. Drawing
// any item of the opened list sets presetPopupShown, which the preset bar needs before a choice
// loads a preset.
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    ComboBoxLAF() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    bool presetPopupShown = false;
    juce::Colour menuColour { 0xffc9c9c9 };
    juce::Colour highlightedTextColour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxLAF)
};

// The note-value and ducking-position boxes: only the selected item's text in yellow (orange for
// the marked item), and a translucent black list with yellow text. Drawing any item of the opened
// list sets popupShown, which the module panels read before a choice shows their readout.
class TimeSignLAF : public juce::LookAndFeel_V4
{
public:
    TimeSignLAF() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    // The colour a list item or the closed box uses for the item of this zero-based index.
    juce::Colour colourForIndex (int index) const;

    bool markEnabled = false;
    int markedIndex = 1;
    juce::Colour menuBackground { 0x4c000000 };
    juce::Colour itemTextColour { 0xe6ffff00 };
    bool popupShown = false;

    static constexpr juce::uint32 markedColour = 0xffffa500;
    static constexpr juce::uint32 itemColour = 0xe6ffff00;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSignLAF)
};
