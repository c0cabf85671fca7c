// Stands in for the AnyDesk window: a top-level X window titled "AnyDesk", opened after the
// number of milliseconds given, kept until the process is killed or the display goes away.

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1)
        usleep(static_cast<useconds_t>(std::atoi(argv[1])) * 1000);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(display, window, "AnyDesk");
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
