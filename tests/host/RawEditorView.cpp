/*
 * Drives the plug-in's editor the way a bare VST3 host on X11 would. The constructor takes the
 * first audio-effect class from the module's factory, initializes its component and edit
 * controller, connects them both ways, and attaches the controller's editor view to a window that
 * X creates on a display connection of its own. Frame is the host side the view talks to: it
 * applies resize requests to that window and runs the view's file-descriptor handlers and timers
 * on JUCE's message loop, so nothing reaches the view unless runFor pumps that loop. The
 * destructor undoes the setup in reverse order. capture reads the window's pixels back into an RGB
 * image.
 */
#include "RawEditorView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <map>

namespace k746host
{
//==============================================================================
// The host window, on a display connection of the host's own. It is redirected off screen, so it
// can be read back whole whatever lies above it or beyond the screen's edge.
struct RawEditorView::X
{
    // XOpenDisplay (nullptr) connects to the display named by the environment; if that fails,
    // display stays null and the owner's constructor stops before loading anything.
    X (int w, int h)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        int eventBase = 0, errorBase = 0;
        // Without the Composite extension the window is left unredirected, and capture then reads
        // the on-screen window instead of its off-screen copy.
        composite = XCompositeQueryExtension (display, &eventBase, &errorBase);
        // The window is made at the given size at the root's origin, with no border and black for
        // both border and background.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) w, (unsigned) h, 0, 0, 0);
        if (composite)
            XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
        XMapWindow (display, window);
        // The pointer rests in the screen's far corner, away from the view: a control under it
        // would show its value box.
        const auto root = DefaultRootWindow (display);
        XWarpPointer (display, None, root, 0, 0, 0, 0, DisplayWidth (display, 0) - 1, DisplayHeight (display, 0) - 1);
        // Waits until the server has handled the map and the warp, so the window exists before the
        // plug-in attaches to it.
        XSync (display, False);
    }

    // Runs only if the display was opened; the window is destroyed before the connection that owns
    // it is closed.
    ~X()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    bool composite = false;
};

//==============================================================================
// The host's frame around the view, with the run loop through which a Linux view receives its
// events: file descriptors and timers served by the host's own message loop.
class RawEditorView::Frame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    // Keeps a reference to its owner and reaches the X window through it, so resizeView only works
    // once the owner's X member has been built.
    explicit Frame (RawEditorView& o) : owner (o) {}

    ~Frame()
    {
        // Each descriptor the view left registered is taken off JUCE's event loop; each timer
        // stops in its own destructor when the vector is destroyed.
        for (auto& [fd, handler] : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (fd);
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        // Both interfaces derive from FUnknown, so a request for FUnknown is answered with the
        // IPlugFrame base to keep the cast unambiguous.
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IPlugFrame::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
            *obj = static_cast<Steinberg::IPlugFrame*> (this);
        else if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Linux::IRunLoop::iid))
            *obj = static_cast<Steinberg::Linux::IRunLoop*> (this);
        else
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        addRef();
        return Steinberg::kResultOk;
    }
    // The frame lives as long as the view it frames; the counts only pair up.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The view calls this to ask for a new size: the host records it, resizes its window, then
    // confirms through onSize and returns the view's own result.
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* v, Steinberg::ViewRect* r) override
    {
        if (v == nullptr || r == nullptr)
            return Steinberg::kInvalidArgument;
        owner.width = r->getWidth();
        owner.height = r->getHeight();
        if (owner.x->display != nullptr)
            XResizeWindow (owner.x->display, owner.x->window, (unsigned) owner.width, (unsigned) owner.height);
        return v->onSize (r);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;
        // A second registration for the same descriptor replaces the handler stored in the map.
        handlers[fd] = handler;
        // The lambda holds the raw handler pointer and calls it from JUCE's Linux event loop
        // whenever that loop reports the descriptor.
        juce::LinuxEventLoop::registerFdCallback (fd, [handler] (int f) { handler->onFDIsSet (f); });
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        // Removes every descriptor registered by this handler, and still reports success if there
        // were none.
        for (auto it = handlers.begin(); it != handlers.end();)
        {
            if (it->second == handler)
            {
                juce::LinuxEventLoop::unregisterFdCallback (it->first);
                it = handlers.erase (it);
            }
            else
                ++it;
        }
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval ms) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;
        // Each registration gets its own timer, so one handler registered twice fires on both
        // timers until it is unregistered.
        timers.push_back (std::make_unique<HandlerTimer> (handler));
        timers.back()->startTimer ((int) ms);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        // Erasing a timer destroys it, and its destructor stops it, so the handler is not called
        // again once it has been unregistered.
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t->handler == handler; }),
                      timers.end());
        return Steinberg::kResultOk;
    }

private:
    struct HandlerTimer : juce::Timer
    {
        explicit HandlerTimer (Steinberg::Linux::ITimerHandler* h) : handler (h) {}
        ~HandlerTimer() override { stopTimer(); }
        void timerCallback() override { handler->onTimer(); }
        Steinberg::Linux::ITimerHandler* handler;
    };

    RawEditorView& owner;
    std::map<int, Steinberg::Linux::IEventHandler*> handlers;
    std::vector<std::unique_ptr<HandlerTimer>> timers;
};

//==============================================================================
RawEditorView::RawEditorView() : frame (std::make_unique<Frame> (*this)), x (std::make_unique<X> (1001, 609))
{
    // Without a factory or a display, view stays null and isOpen is false.
    if (factory.get() == nullptr || x->display == nullptr)
        return;

    // Only the first class whose category is the audio-effect class is used; the result of
    // createInstance is judged by whether component was set.
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
            && juce::String (info.category) == kVstAudioEffectClass)
        {
            factory->createInstance (info.cid, Steinberg::Vst::IComponent::iid, (void**) &component);
            break;
        }
    }
    // The component is initialized with no host context.
    if (component == nullptr || component->initialize (nullptr) != Steinberg::kResultOk)
        return;

    Steinberg::TUID controllerId;
    // The conditions are checked in order, and the first failure ends construction with controller
    // possibly set but no view.
    if (component->getControllerClassId (controllerId) != Steinberg::kResultOk
        || factory->createInstance (controllerId, Steinberg::Vst::IEditController::iid, (void**) &controller) != Steinberg::kResultOk
        || controller == nullptr || controller->initialize (nullptr) != Steinberg::kResultOk)
        return;

    Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        // Connecting in both directions lets each side send messages to the other; connected
        // records this so that the destructor disconnects only what was connected.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        connected = true;
    }

    view = controller->createView (Steinberg::Vst::ViewType::kEditor);
    // Only the X11 embed-window platform type is accepted, because that is the only kind of parent
    // the host can offer.
    if (view == nullptr || view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
        return;
    // The frame is set before attached so that, during attachment, the view can already query it
    // for the run loop.
    view->setFrame (frame.get());
    // The window id is passed as the pointer-sized parent handle; attached records whether the
    // view accepted it.
    attached = view->attached ((void*) (juce::pointer_sized_uint) x->window, Steinberg::kPlatformTypeX11EmbedWindowID)
               == Steinberg::kResultOk;
    Steinberg::ViewRect r;
    // The host adopts the view's preferred size, which resizes the window and tells the view
    // through onSize.
    if (attached && view->getSize (&r) == Steinberg::kResultOk)
        setSize (r.getWidth(), r.getHeight());
}

RawEditorView::~RawEditorView()
{
    // Teardown runs in the reverse order of setup: detach the view, clear its frame and release
    // it, disconnect, then terminate and release the controller before the component.
    if (view != nullptr)
    {
        if (attached)
            view->removed();
        view->setFrame (nullptr);
        view->release();
    }
    if (connected)
    {
        Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    // Lets the message loop run briefly before the frame and window members are destroyed, so
    // events the plug-in queued while closing are handled first.
    runFor (50);
}

void RawEditorView::runFor (int milliseconds)
{
    // Fd callbacks and timers registered through Frame fire only while this loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void RawEditorView::setSize (int w, int h)
{
    width = w;
    height = h;
    XResizeWindow (x->display, x->window, (unsigned) w, (unsigned) h);
    XSync (x->display, False);
    // The new size is given to the view through onSize only, without asking checkSizeConstraint
    // first.
    Steinberg::ViewRect r (0, 0, w, h);
    if (view != nullptr)
        view->onSize (&r);
    // Gives the view time to handle the resize and repaint before the caller looks at it.
    runFor (600);
}

juce::Image RawEditorView::capture() const
{
    // Returns an empty image if there is no display or the size is zero or negative.
    if (x->display == nullptr || width <= 0 || height <= 0)
        return {};
    // Makes the server finish pending drawing before the pixels are read.
    XSync (x->display, False);
    // With compositing, the named pixmap holds the redirected window's contents even where the
    // window is covered or off screen; it is freed after the read.
    const auto pixmap = x->composite ? XCompositeNameWindowPixmap (x->display, x->window) : (Drawable) x->window;
    // If XGetImage fails, the image stays null and an empty Image is returned.
    auto* image = XGetImage (x->display, pixmap, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    juce::Image result;
    if (image != nullptr)
    {
        result = juce::Image (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
            {
                const auto p = XGetPixel (image, px, py);
                // Red is taken from bits 16 to 23 of the pixel value, green from 8 to 15 and blue
                // from 0 to 7.
                pixels.setPixelColour (px, py, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                             (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (image);
    }
    if (x->composite)
        XFreePixmap (x->display, pixmap);
    return result;
}
} // namespace k746host
