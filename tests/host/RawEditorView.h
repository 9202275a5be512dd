#pragma once

#include "PluginBundle.h"
#include "Vst3Sdk.h"

#include <memory>

namespace k746host
{
// The plug-in's editor as a host sees it without JUCE's hosting layer in between: the component
// and edit controller from the module's factory, connected, and the controller's view embedded
// into an X window of the host's own. The host sizes the view with onSize alone, as hosts that
// never ask checkSizeConstraint do, and reads back what the view drew.
class RawEditorView
{
public:
    RawEditorView();
    ~RawEditorView();

    // Whether the view exists and is attached to the host window.
    bool isOpen() const noexcept { return view != nullptr && attached; }

    // Resizes the host window and tells the view its new size; then lets the view repaint.
    void setSize (int width, int height);

    // What the host window shows now (the view included), as RGB.
    juce::Image capture() const;

    // Runs the host's message loop for a while, so that the view receives its events.
    static void runFor (int milliseconds);

private:
    class Frame;
    struct X;

    FactoryReference factory;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<X> x;
    bool attached = false, connected = false;
    int width = 0, height = 0;
};
} // namespace k746host
