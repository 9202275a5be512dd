#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EmbeddedImages.h"

#include <functional>
#include <vector>

// An animated film strip over a panel: a ring whose frame follows a value from 0 to 1 (polled
// every 30 ms), or the free-running star field. Clicks pass through it.
class ExtraComponent : public juce::Component, public juce::MultiTimer
{
public:
    enum Kind { redRing = 0, whiteRing = 1, turquoiseRing = 2, starField = 3 };

    ExtraComponent (int kind, std::function<float()> provider);
    ~ExtraComponent() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    // The frame a value shows; -1 when it is no valid frame.
    int frameIndex() const noexcept;
    // The smallest rectangle holding every pixel of a frame that is not fully transparent.
    static juce::Rectangle<int> opaqueBounds (const juce::Image& frame);

    std::function<float()> provider;
    int frameCount = 151;
    float value = 0.0f;
    juce::Array<juce::Image> frames;
    int kind = 0;

private:
    // The star field's strip is large and only decorative: it is decoded in the background and
    // shows from its first frame as soon as the timer finds it there.
    EmbeddedImages::PendingImage pendingStrip;
    // Where the star field's frames draw anything, in frame pixels (the first frame's; every
    // frame draws the same plate).
    juce::Rectangle<int> drawnArea;
    // The star field's frames scaled to the component's size, each made at its first showing.
    std::vector<juce::Image> scaledFrames;
    juce::Point<int> scaledFramesSize;
    const juce::Image& scaledStarFrame (int index, juce::Rectangle<int>& placed);
    // The drawn area in the component's pixels (the frames are stretched to the component).
    juce::Rectangle<float> drawnAreaHere() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraComponent)
};
