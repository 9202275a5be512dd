#pragma once

#include <X11/Xlib.h>

// A console program that opens windows gets no X error handler from the framework (a GUI
// application does), and Xlib's default handler ends the process on any error. On a bare Xvfb
// without a window manager some window-manager atoms do not exist, so requests that name them
// fail harmlessly: ignore such errors, as the framework does for its applications.
inline void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    XSetIOErrorHandler ([] (Display*) { return 0; });
}
