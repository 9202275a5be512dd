/*
 * Wires controls for any panel and sets drag lengths by look style.
 */
#include "PanelWiring.h"

namespace PanelWiring
{
void attachButton (juce::Component& panel, juce::Button::Listener& listener, juce::Button& button, LAFs::ButtonLAF& look)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    panel.addAndMakeVisible (button);
    button.addListener (&listener);
}

void attachSlider (juce::Component& panel, juce::Slider::Listener& listener, MSlider& slider, LAFs::SliderLAF& look)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Style 0 keeps the slider's current look; every slider still gets rotary drag, the listener
    // and a place in the panel.
    if (look.style != 0)
        slider.setLookAndFeel (&look);
    slider.addListener (&listener);
    panel.addAndMakeVisible (slider);
}

void setDragExtent (MSlider& slider, int style)
{
    const float h = (float) slider.getHeight();
    switch (style)
    {
        case 5: slider.setMouseDragSensitivity ((int) (h * 2.0f)); break;
        // Drag length scales with size: a style 6 knob 100 high needs 130 pixels of drag to cover
        // its full range.
        case 6: case 16: case 17: slider.setMouseDragSensitivity ((int) (h * 1.3f)); break;
        case 7: case 8: case 9: case 10: case 11: case 12: slider.setMouseDragSensitivity ((int) (h * 0.8f)); break;
        case 18: slider.setMouseDragSensitivity ((int) ((float) slider.getWidth() * 0.5f)); break;
        default: break;
    }
}

void armReselect (juce::ComboBox& box, std::function<void()> action)
{
    const int selected = box.getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        auto& item = it.getItem();
        // With nothing selected the id is 0, so every item's action is cleared.
        item.action = (item.itemID == selected && selected != 0) ? action : nullptr;
    }
}
} // namespace PanelWiring
