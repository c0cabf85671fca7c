#include "window_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace launch_bench {

namespace {

long WindowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data && items == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// The picture's "Parvilon" box: a strong blue above its letters.
bool ShowsTheBlueBox(Display* display, int x, int y, int width, int height)
{
    const int w = 40, h = 8;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x + width / 2 - w / 2,
                              y + height * 185 / 1000 - h / 2, w, h, AllPlanes, ZPixmap);
    if (!image)
        return false;
    int blue = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            blue += b > 140 && r < 90 && g > 70 && g < 150;
        }
    XDestroyImage(image);
    return blue >= w * h * 9 / 10;
}

} // namespace

WindowProbe::WindowProbe()
    : FDisplay(XOpenDisplay(nullptr))
{
    // Windows come and go while they are looked at.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

WindowProbe::~WindowProbe()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

template <typename Test> unsigned long WindowProbe::FindWindow(qint64 pid, Test test)
{
    if (!FDisplay)
        return 0;
    const Atom pidAtom = XInternAtom(FDisplay, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(FDisplay, children[i], &a) && a.map_state == IsViewable && a.width >= 100
            && WindowPid(FDisplay, children[i], pidAtom) == pid && test(a))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long WindowProbe::MappedWindow(qint64 pid)
{
    return FindWindow(pid, [](const XWindowAttributes&) { return true; });
}

bool WindowProbe::Painted(qint64 pid)
{
    return FindWindow(
               pid,
               [this](const XWindowAttributes& a) { return ShowsTheBlueBox(FDisplay, a.x, a.y, a.width, a.height); })
        != 0;
}

} // namespace launch_bench
