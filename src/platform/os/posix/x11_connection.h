#pragma once

// A connection of the OS layer's own to the X server (the layer knows nothing of the toolkit's).

#include <X11/Xlib.h>

namespace os::detail {

// One per call. Errors about windows that vanished meanwhile must not end the process (Xlib's
// default handler exits).
class Connection {
public:
    Connection()
        : FDisplay(XOpenDisplay(nullptr))
    {
        if (FDisplay)
            FOldHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Connection()
    {
        if (!FDisplay)
            return;
        XSync(FDisplay, False);
        XSetErrorHandler(FOldHandler);
        XCloseDisplay(FDisplay);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return FDisplay; }
    Window root() const { return DefaultRootWindow(FDisplay); }
    Atom atom(const char* name) const { return XInternAtom(FDisplay, name, False); }

private:
    Display* FDisplay;
    XErrorHandler FOldHandler = nullptr;
};

} // namespace os::detail
