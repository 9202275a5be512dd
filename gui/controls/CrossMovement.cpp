/*
 * Links a source slider to a partner slider: a Shift press (without Ctrl) on either slider starts
 * a 50 ms follow timer. While that press is on the source or one of its children, each change of
 * the source moves the partner by the opposite amount. Because both sliders report presses to
 * every link, a pair of opposite links can share the sliders: each link acts only when its own
 * source is being dragged.
 */
#include "CrossMovement.h"

CrossMovement::CrossMovement (juce::Slider& sourceSlider, juce::Slider& partnerSlider)
    : source (&sourceSlider), partner (&partnerSlider)
{
    sourceSlider.addListener (this);
    partnerSlider.addListener (this);
    // The `true` flag also reports presses on the sliders' child components; sourceIsDragged
    // accepts those through isParentOf.
    sourceSlider.addMouseListener (this, true);
    partnerSlider.addMouseListener (this, true);
    addMouseListener (this, true);
}

CrossMovement::~CrossMovement()
{
    stopTimer (followTimer);
    for (auto* slider : { source.getComponent(), partner.getComponent() })
        if (slider != nullptr)
        {
            slider->removeListener (this);
            slider->removeMouseListener (this);
        }
    removeMouseListener (this);
}

void CrossMovement::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (! mods.isShiftDown() || mods.isCtrlDown() || source == nullptr || partner == nullptr)
        return;

    dragged = e.eventComponent;
    active = true;
    startTimer (followTimer, 50);
    // The baselines that the first tick's difference is measured from.
    lastSource = source->getValue();
    lastPartner = partner->getValue();
}

void CrossMovement::mouseUp (const juce::MouseEvent&)
{
    stopTimer (followTimer);
    dragged = nullptr;
    active = false;
}

bool CrossMovement::sourceIsDragged() const
{
    auto* s = source.getComponent();
    auto* d = dragged.getComponent();
    return s != nullptr && d != nullptr && (d == s || s->isParentOf (d));
}

void CrossMovement::timerCallback (int id)
{
    if (id != followTimer || partner == nullptr || ! sourceIsDragged())
        return;

    const double v = source->getValue();
    if (v == lastSource)
        return;
    // Example: the source moves from 0.3 to 0.5 while the partner is at 0.6, so the partner is set
    // to 0.4.
    partner->setValue (lastPartner + lastSource - v, juce::sendNotificationAsync);
    lastSource = v;
    // Read back from the partner rather than computed, so the next difference starts from the
    // partner's actual value after the slider applies its own range.
    lastPartner = partner->getValue();
}
