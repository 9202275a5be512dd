#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EmbeddedImages.h"

#include <functional>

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

    std::function<float()> provider;
    int frameCount = 151;
    float value = 0.0f;
    juce::Array<juce::Image> frames;
    int kind = 0;

private:
    // The star field's strip is large and only decorative: it is decoded in the background and
    // shows from its first frame as soon as the timer finds it there.
    EmbeddedImages::PendingImage pendingStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraComponent)
};
