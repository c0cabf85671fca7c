#include "window_frame.h"
#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

namespace os {

namespace {

using detail::Connection;

// How long a window manager gets to answer a frame request before the frame counts as none.
constexpr std::chrono::milliseconds kFrameRequestDeadline{2000};

// Up to `count` 32-bit values of a property (Xlib hands them over as longs).
int readLongs(const Connection& c, Window w, Atom name, Atom type, long* out, int count)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(c.display(), w, name, 0, count, False, type, &actualType, &format, &items, &after, &raw)
            != Success
        || !raw)
        return 0;
    int read = 0;
    if (format == 32)
        for (; read < count && unsigned(read) < items; ++read)
            out[read] = reinterpret_cast<long*>(raw)[read];
    XFree(raw);
    return read;
}

bool windowManagerSupports(const Connection& c, Atom hint)
{
    long check = 0;
    if (readLongs(c, c.root(), c.atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, &check, 1) != 1)
        return false;
    long supported[512];
    const int n = readLongs(c, c.root(), c.atom("_NET_SUPPORTED"), XA_ATOM, supported, 512);
    for (int i = 0; i < n; ++i)
        if (Atom(supported[i]) == hint)
            return true;
    return false;
}

bool readExtents(const Connection& c, Window w, FrameExtents& frame)
{
    long sides[4];
    if (readLongs(c, w, c.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, sides, 4) != 4)
        return false;
    frame = {int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])}; // left, right, top, bottom
    return true;
}

bool waitForExtents(const Connection& c, Window w, Atom extents)
{
    const auto end = std::chrono::steady_clock::now() + kFrameRequestDeadline;
    while (true) {
        XEvent event;
        while (XCheckTypedWindowEvent(c.display(), w, PropertyNotify, &event))
            if (event.xproperty.atom == extents)
                return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(c.display()), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
    }
}

} // namespace

FrameExtents windowFrame(WindowId window)
{
    Connection c;
    FrameExtents frame;
    const Window w = static_cast<Window>(window);
    const Atom request = c.atom("_NET_REQUEST_FRAME_EXTENTS");
    if (!c.display() || !windowManagerSupports(c, c.atom("_NET_FRAME_EXTENTS")) || readExtents(c, w, frame))
        return frame;
    if (!windowManagerSupports(c, request))
        return frame;
    // Not mapped yet: the window manager says what it will draw, on the window itself.
    XSelectInput(c.display(), w, PropertyChangeMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(c.display());
    if (waitForExtents(c, w, c.atom("_NET_FRAME_EXTENTS")))
        readExtents(c, w, frame);
    return frame;
}

} // namespace os
