#pragma once

#include "gui/controls/ButtonLAF.h"
#include "gui/controls/MSlider.h"
#include "gui/controls/SliderLAF.h"

// How every panel wires its image controls: the look installed, the panel listening, the control
// a visible child; and how far a drag moves a control of each style over its full range.
namespace PanelWiring
{
void attachButton (juce::Component& panel, juce::Button::Listener& listener, juce::Button& button, LAFs::ButtonLAF& look);
void attachSlider (juce::Component& panel, juce::Slider::Listener& listener, MSlider& slider, LAFs::SliderLAF& look);

// Long for the screw trims, the knob's height and a bit for knobs, most of a fader's height, half
// the plate selector's width; other styles keep the framework's default.
void setDragExtent (MSlider& slider, int style);

// The box's selected item runs `action` when it is chosen again (which the box does not report
// as a change); every other item's action is cleared.
void armReselect (juce::ComboBox& box, std::function<void()> action);
} // namespace PanelWiring
