#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace k746test
{
// Holds the modifier keys (and mouse buttons) that controls read, for as long as it lives.
struct ScopedModifiers
{
    explicit ScopedModifiers (int flags) : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = previous; }
    juce::ModifierKeys previous;
};

// A synthetic mouse event on `component` at `position` (component coordinates).
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, int modifierFlags = 0,
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (modifierFlags), juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &component, &component, now, position, now, clicks, false);
}

// Lets the message loop deliver what is pending (asynchronous value changes, triggered clicks).
inline void runMessageLoop (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The component and its children painted into an image of its size.
inline juce::Image snapshot (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// What drawing `picture` stretched into `area` of an empty image of size w x h looks like.
inline juce::Image expectedDrawing (int w, int h, const juce::Image& picture, juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
    return image;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;
    return true;
}

inline bool isBlank (const juce::Image& a)
{
    const juce::Image::BitmapData d (a, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (d.getPixelColour (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Paints like the software renderer and keeps every glyph drawn, with its font and place, so a
// test can read back which text was drawn and where its ink lies.
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    struct Drawn { int glyph; juce::AffineTransform transform; juce::Font font; };

    explicit GlyphRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        drawn.push_back ({ glyph, t, getFont() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    // The drawn glyphs' ink, in the painted component's coordinates.
    juce::Rectangle<float> inkBounds() const
    {
        juce::Rectangle<float> ink;
        for (const auto& d : drawn)
        {
            juce::Path outline;
            d.font.getTypefacePtr()->getOutlineForGlyph (d.glyph, outline);
            const auto scale = juce::AffineTransform::scale (d.font.getHeight() * d.font.getHorizontalScale(), d.font.getHeight());
            const auto bounds = outline.getBoundsTransformed (scale.followedBy (d.transform));
            ink = ink.isEmpty() ? bounds : ink.getUnion (bounds);
        }
        return ink;
    }

    std::vector<Drawn> drawn;
};

// The glyphs a font draws for a whole line of text: one per character, spaces draw nothing.
inline std::vector<int> glyphsOf (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);
    std::vector<int> drawn;
    for (int i = 0; i < glyphs.size(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (text[i]))
            drawn.push_back (glyphs[i]);
    return drawn;
}

// Makes a typeface the default sans-serif face for as long as it lives (nullptr: the system's).
struct ScopedDefaultFace
{
    explicit ScopedDefaultFace (juce::Typeface::Ptr face)
        : previous (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font()))
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (face);
    }
    ~ScopedDefaultFace() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (previous); }
    juce::Typeface::Ptr previous;
};

// A click on a momentary image button: on, with its notification, then off again silently, as its
// look switches it off after the release.
inline void clickMomentary (juce::Button& button)
{
    button.setToggleState (true, juce::sendNotificationSync);
    button.setToggleState (false, juce::dontSendNotification);
}

// A parent of a given size: value boxes and layouts scale with the parent's size.
struct HostPanel : juce::Component
{
    explicit HostPanel (int w = 820, int h = 1218) { setSize (w, h); }
};
} // namespace k746test
