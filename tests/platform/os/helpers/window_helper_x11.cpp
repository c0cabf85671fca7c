// A top-level window of another process for the window tests:
//   os_window_helper TITLE [--iconic] [--unmapped] [--framed] [--wm-name-only]
// It prints its window id and runs until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    bool iconic = false, unmapped = false, framed = false, wmNameOnly = false;
    for (int i = 2; i < argc; ++i) {
        iconic |= std::strcmp(argv[i], "--iconic") == 0;
        unmapped |= std::strcmp(argv[i], "--unmapped") == 0;
        framed |= std::strcmp(argv[i], "--framed") == 0;
        wmNameOnly |= std::strcmp(argv[i], "--wm-name-only") == 0;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 3;
    Window root = DefaultRootWindow(d);
    // --framed: an untitled parent stands in for a frame of a window manager that keeps no list.
    Window parent = framed ? XCreateSimpleWindow(d, root, 10, 10, 320, 240, 0, 0, 0) : root;
    Window w = XCreateSimpleWindow(d, parent, framed ? 0 : 10, framed ? 0 : 10, 300, 200, 0, 0, 0xFFFFFF);
    const std::string title = argv[1];
    if (wmNameOnly) {
        // WM_NAME as ISO 8859-1, the title taken as UTF-8 and narrowed.
        std::string latin1;
        for (std::size_t i = 0; i < title.size(); ++i) {
            unsigned char c = title[i];
            if ((c & 0xE0) == 0xC0 && i + 1 < title.size())
                latin1.push_back(char(((c & 0x1F) << 6) | (title[++i] & 0x3F)));
            else
                latin1.push_back(char(c));
        }
        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    } else {
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
        XStoreName(d, w, "untitled"); // the UTF-8 name wins over this one
    }
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(d, w, &hints);
    // --iconic: iconified through the window manager once it has mapped the window (openbox
    // ignores an iconic initial state).
    XSelectInput(d, w, PropertyChangeMask);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    if (!unmapped) {
        XMapWindow(d, w);
        if (framed)
            XMapWindow(d, parent);
    }
    XFlush(d);
    std::printf("%lu\n", static_cast<unsigned long>(w));
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (iconic && e.type == PropertyNotify && e.xproperty.atom == wmState
            && e.xproperty.state == PropertyNewValue) {
            iconic = false;
            XIconifyWindow(d, w, DefaultScreen(d));
            XFlush(d);
        }
    }
}
