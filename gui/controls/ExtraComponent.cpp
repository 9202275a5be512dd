/*
 * Plays film strips over a panel. Ring kinds load their strip at once and, every 30 ms, show the
 * frame that the provider's value picks, repainting only when that value changes. The star field
 * decodes its 200-frame strip in the background. Until that decode is ready, `frames` stays empty
 * and nothing is drawn; after that, the field steps through its frames on its own. For painting,
 * frameIndex turns `value` into a frame. The star field draws a scaled crop of the frame that is
 * cached for each component size, while the rings stretch the whole frame over the component.
 */
#include "ExtraComponent.h"

#include "EmbeddedImages.h"

ExtraComponent::ExtraComponent (int kindToUse, std::function<float()> valueProvider)
    : provider (std::move (valueProvider)), kind (kindToUse)
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);

    const char* resource = nullptr;
    switch (kind)
    {
        case redRing: resource = "CIRC_RED_BIG_png"; break;
        case whiteRing: resource = "CIRC_WHT_small_png"; break;
        case turquoiseRing: resource = "CIRC_TRQ_BIG_png"; break;
        case starField: resource = "STARS_png"; frameCount = 200; break;
        default: break;
    }
    // A kind with no resource leaves `frames` empty, so frameIndex returns -1 and paint draws
    // nothing.
    if (kind == starField)
        pendingStrip = EmbeddedImages::decodeInBackground (resource);
    else if (resource != nullptr)
        frames = EmbeddedImages::cutFrames (EmbeddedImages::get (resource), frameCount);

    startTimer (0, 30);
}

ExtraComponent::~ExtraComponent()
{
    stopTimer (0);
}

void ExtraComponent::timerCallback (int id)
{
    if (id != 0)
        return;

    if (kind == starField)
    {
        if (pendingStrip.isReady())
        {
            frames = EmbeddedImages::cutFrames (pendingStrip.take(), frameCount);
            // Computed once, when the strip arrives, by a full pixel scan of the first frame.
            drawnArea = frames.isEmpty() ? juce::Rectangle<int>() : opaqueBounds (frames.getReference (0));
        }
        // Each 30 ms tick adds 0.005, so one pass over the frames takes about 200 ticks, or 6 s.
        // Once the value passes 1 it wraps back to 0.
        value += 0.005f;
        if (value > 1.0f)
            value = 0.0f;
        // Only where the frames draw anything: the rest of the component stays transparent.
        if (! frames.isEmpty() && ! drawnArea.isEmpty())
            repaint (drawnAreaHere().getSmallestIntegerContainer().expanded (1));
        return;
    }

    // A missing provider reads as 0, which shows the first frame.
    const float v = provider != nullptr ? provider() : 0.0f;
    if (v == value)
        return;
    value = v;
    repaint();
}

juce::Rectangle<float> ExtraComponent::drawnAreaHere() const
{
    const auto& first = frames.getReference (0);
    // Precondition: `frames` is not empty. Example: with 100×100 frames on a 50×50 component, a
    // drawn area of (10, 10, 80, 80) becomes (5, 5, 40, 40).
    const float sx = (float) getWidth() / (float) first.getWidth(), sy = (float) getHeight() / (float) first.getHeight();
    return drawnArea.toFloat().transformedBy (juce::AffineTransform::scale (sx, sy));
}

juce::Rectangle<int> ExtraComponent::opaqueBounds (const juce::Image& frame)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    // The bounds start inverted. If no pixel has any alpha, `right` stays -1 and the result is an
    // empty rectangle.
    int left = frame.getWidth(), top = frame.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

int ExtraComponent::frameIndex() const noexcept
{
    // Values outside 0 ... 1 (or not numbers at all) must never index outside the strip.
    if (! std::isfinite (value))
        return -1;
    // Example for a ring: with 151 frames, a value of 0.5 gives lround(150 × 0.5) = 75. A value
    // above 1 gives an index past the last frame, and an empty `frames` rejects every index; both
    // return -1.
    const long index = std::lround ((float) (frameCount - 1) * value);
    return index >= 0 && index < (long) frames.size() ? (int) index : -1;
}

const juce::Image& ExtraComponent::scaledStarFrame (int index, juce::Rectangle<int>& placed)
{
    // The star field draws a new frame every tick: scaling each frame once per size, instead of
    // resampling it on every paint, keeps the idle editor cheap.
    const auto& frame = frames.getReference (index);
    placed = drawnAreaHere().toNearestInt();
    // The bottom-right of the local bounds is the component's width and height, so a resize
    // empties the whole cache.
    if (scaledFramesSize != getLocalBounds().getBottomRight() || (int) scaledFrames.size() != frames.size())
    {
        scaledFrames.assign ((size_t) frames.size(), juce::Image());
        scaledFramesSize = getLocalBounds().getBottomRight();
    }
    auto& scaled = scaledFrames[(size_t) index];
    if (! scaled.isValid() && ! placed.isEmpty())
        scaled = frame.getClippedImage (drawnArea).rescaled (placed.getWidth(), placed.getHeight(), juce::Graphics::highResamplingQuality);
    return scaled;
}

void ExtraComponent::paint (juce::Graphics& g)
{
    const int index = frameIndex();
    if (kind == starField && index >= 0 && frames.getReference (index).isValid() && ! drawnArea.isEmpty())
    {
        juce::Rectangle<int> placed;
        if (const auto& scaled = scaledStarFrame (index, placed); scaled.isValid())
            g.drawImageAt (scaled, placed.getX(), placed.getY());
        return;
    }
    // Ring frames, and a star frame whose drawn area is empty, are stretched over the whole
    // component.
    if (index >= 0 && frames.getReference (index).isValid())
        g.drawImage (frames.getReference (index), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
