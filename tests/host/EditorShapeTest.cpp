#include "RawEditorView.h"

#include <gtest/gtest.h>

using namespace k746host;

namespace
{
constexpr juce::uint32 surround = 0xff1a1c20;

// What animates on its own, left out of comparisons between two moments: the star field and the
// delay module's tempo lamp (the delay panel sits on the left by default). Design rectangles on
// the 2002 x 1218 canvas.
bool animates (juce::Rectangle<int> content, int x, int y)
{
    const float s = (float) content.getWidth() / 2002.0f;
    for (auto r : { juce::Rectangle<float> (1634.0f, 52.0f, 368.0f, 391.0f), juce::Rectangle<float> (24.0f, 120.0f, 90.0f, 90.0f) })
        if ((r * s).expanded (3.0f).getSmallestIntegerContainer().contains (x - content.getX(), y - content.getY()))
            return true;
    return false;
}
// More than rounding apart.
bool differ (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) > 2 || std::abs ((int) a.getGreen() - (int) b.getGreen()) > 2
           || std::abs ((int) a.getBlue() - (int) b.getBlue()) > 2;
}
} // namespace

// A host that sets the view to a shape of its own without asking (it never calls
// checkSizeConstraint): the editor draws at one scale, the smaller of the two, centred, and the
// rest of the view is plain panel colour. What it draws is what it draws in a view of exactly
// its proportions, pixel for pixel: every control keeps its design position times that scale.
TEST (EditorShapeTest, AViewOfAnotherShapeShowsTheEditorAtOneScale)
{
    RawEditorView view;
    ASSERT_TRUE (view.isOpen());

    struct Case
    {
        int width, height;
    };
    for (const auto c : { Case { 1300, 1000 }, Case { 1300, 600 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const double scale = juce::jmin (c.width / 1001.0, c.height / 609.0);
        const int w = juce::roundToInt (1001.0 * scale), h = juce::roundToInt (609.0 * scale);
        const juce::Rectangle<int> content ((c.width - w) / 2, (c.height - h) / 2, w, h);

        view.setSize (w, h);
        const auto proportional = view.capture();
        view.setSize (c.width, c.height);
        const auto shaped = view.capture();
        ASSERT_TRUE (proportional.isValid() && shaped.isValid());
        ASSERT_EQ (shaped.getWidth(), c.width);

        int outsideDrawn = 0, insideDiffering = 0, compared = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const auto pixel = shaped.getPixelAt (x, y).getARGB();
                if (! content.contains (x, y))
                {
                    outsideDrawn += pixel != surround ? 1 : 0;
                    continue;
                }
                if (animates (content, x, y))
                    continue;
                ++compared;
                insideDiffering += differ (shaped.getPixelAt (x, y), proportional.getPixelAt (x - content.getX(), y - content.getY())) ? 1 : 0;
            }
        EXPECT_EQ (outsideDrawn, 0);
        // Resampling at another offset may round an edge pixel differently, here and there; a
        // control out of place changes hundreds.
        EXPECT_LE (insideDiffering, 10) << "of " << compared << " pixels";
    }
}
