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
            frames = EmbeddedImages::cutFrames (pendingStrip.take(), frameCount);
        value += 0.005f;
        if (value > 1.0f)
            value = 0.0f;
        repaint();
        return;
    }

    const float v = provider != nullptr ? provider() : 0.0f;
    if (v == value)
        return;
    value = v;
    repaint();
}

int ExtraComponent::frameIndex() const noexcept
{
    // Values outside 0 ... 1 (or not numbers at all) must never index outside the strip.
    if (! std::isfinite (value))
        return -1;
    const long index = std::lround ((float) (frameCount - 1) * value);
    return index >= 0 && index < (long) frames.size() ? (int) index : -1;
}

void ExtraComponent::paint (juce::Graphics& g)
{
    const int index = frameIndex();
    if (index >= 0 && frames.getReference (index).isValid())
        g.drawImage (frames.getReference (index), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
