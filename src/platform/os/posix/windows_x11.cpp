#include "os.h"
#include "utf8_posix.h"
#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace os {

namespace {

using detail::Connection;

struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> data; // raw bytes; for format 32 these are longs
    unsigned long items = 0;
};

Property readProperty(const Connection& c, Window w, Atom name)
{
    Property p;
    unsigned char* raw = nullptr;
    unsigned long after = 0;
    if (XGetWindowProperty(c.display(), w, name, 0, 1 << 20, False, AnyPropertyType, &p.type, &p.format, &p.items,
                           &after, &raw)
            != Success
        || !raw)
        return Property();
    std::size_t unit = p.format == 32 ? sizeof(long) : p.format / 8;
    p.data.assign(raw, raw + p.items * unit);
    XFree(raw);
    return p;
}

std::string_view asText(const Property& p)
{
    return std::string_view(reinterpret_cast<const char*>(p.data.data()), p.data.size());
}

std::vector<Window> windowList(const Property& p)
{
    std::vector<Window> out;
    if (p.format != 32)
        return out;
    const long* values = reinterpret_cast<const long*>(p.data.data());
    for (unsigned long i = 0; i < p.items; ++i)
        out.push_back(static_cast<Window>(values[i]));
    return out;
}

bool windowManagerRuns(const Connection& c)
{
    std::vector<Window> check = windowList(readProperty(c, c.root(), c.atom("_NET_SUPPORTING_WM_CHECK")));
    return !check.empty() && check.front() != None;
}

// _NET_WM_NAME (UTF-8) when the window has one, else WM_NAME.
Text windowTitle(const Connection& c, Window w)
{
    Property net = readProperty(c, w, c.atom("_NET_WM_NAME"));
    if (net.format == 8 && net.type == c.atom("UTF8_STRING"))
        return detail::fromUtf8(asText(net));
    Property name = readProperty(c, w, XA_WM_NAME);
    if (name.format != 8)
        return Text();
    if (name.type == XA_STRING) // ISO 8859-1
        return Text(name.data.begin(), name.data.end());
    if (name.type == c.atom("UTF8_STRING"))
        return detail::fromUtf8(asText(name));
    XTextProperty tp{name.data.data(), name.type, name.format, name.items};
    char** list = nullptr;
    int count = 0;
    Text out;
    if (Xutf8TextPropertyToTextList(c.display(), &tp, &list, &count) >= Success && count > 0 && list) {
        out = detail::fromUtf8(list[0]);
    }
    if (list)
        XFreeStringList(list);
    return out;
}

// Simple case folding over the Latin letters a window title of this system holds.
char16_t foldCase(char16_t ch)
{
    if (ch >= u'A' && ch <= u'Z')
        return ch + 0x20;
    if (ch == 0x178)
        return 0xFF;
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)
        return ch + 0x20;
    if (ch >= 0x100 && ch <= 0x17F && ch != 0x130 && ch != 0x131 && ch != 0x138 && ch != 0x149 && ch != 0x17F) {
        bool oddIsLower = (ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E);
        bool upper = oddIsLower ? (ch % 2 == 1) : (ch % 2 == 0);
        return upper ? ch + 1 : ch;
    }
    return ch;
}

bool sameTitle(const Text& a, const Text& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

std::vector<Window> children(const Connection& c, Window w)
{
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (XQueryTree(c.display(), w, &root, &parent, &list, &n) && list) {
        out.assign(list, list + n);
        XFree(list);
    }
    return out;
}

Window parentOf(const Connection& c, Window w)
{
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(c.display(), w, &root, &parent, &list, &n))
        return None;
    if (list)
        XFree(list);
    return parent;
}

// The client window that carries a top-level's hints: a window manager reparents the client
// into a frame of its own and marks the client with WM_STATE.
Window clientWindow(const Connection& c, Window w)
{
    Atom wmState = c.atom("WM_STATE");
    for (Window cur = w; cur != None && cur != c.root();) {
        if (readProperty(c, cur, wmState).type != None)
            return cur;
        Window parent = parentOf(c, cur);
        if (parent == c.root() || parent == None)
            break;
        cur = parent;
    }
    return w;
}

void sendToRoot(const Connection& c, Window w, Atom type, std::initializer_list<long> data)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    int i = 0;
    for (long d : data)
        e.xclient.data.l[i++] = d;
    XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

} // namespace

WindowId findWindowByTitle(const Text& title)
{
    Connection c;
    if (!c.display())
        return 0;
    std::vector<Window> candidates;
    if (windowManagerRuns(c))
        candidates = windowList(readProperty(c, c.root(), c.atom("_NET_CLIENT_LIST")));
    if (candidates.empty()) {
        for (Window top : children(c, c.root())) {
            candidates.push_back(top);
            for (Window inner : children(c, top)) // a frame's client
                candidates.push_back(inner);
        }
    }
    for (Window w : candidates)
        if (sameTitle(windowTitle(c, w), title))
            return w;
    return 0;
}

void restoreAndBringToFront(WindowId window)
{
    Connection c;
    if (!c.display() || window == 0)
        return;
    Window w = clientWindow(c, static_cast<Window>(window));
    // Mapping an iconified client asks the window manager to restore it (ICCCM).
    XMapRaised(c.display(), w);
    if (windowManagerRuns(c)) {
        const long remove = 0;
        sendToRoot(c, w, c.atom("_NET_WM_STATE"), {remove, static_cast<long>(c.atom("_NET_WM_STATE_HIDDEN")), 0, 2});
        // Source 2: a pager, on the user's behalf, so the window manager does not refuse it.
        sendToRoot(c, w, c.atom("_NET_ACTIVE_WINDOW"), {2, CurrentTime, 0});
    } else {
        XSync(c.display(), False);
        XSetInputFocus(c.display(), w, RevertToParent, CurrentTime);
    }
}

// The urgency hint: the X11 form of asking for the user's attention.
static void setUrgency(WindowId window, bool urgent)
{
    Connection c;
    if (!c.display() || window == 0)
        return;
    Window w = clientWindow(c, static_cast<Window>(window));
    XWMHints* old = XGetWMHints(c.display(), w);
    XWMHints hints = old ? *old : XWMHints{};
    if (old)
        XFree(old);
    if (((hints.flags & XUrgencyHint) != 0) == urgent)
        return;
    if (urgent)
        hints.flags |= XUrgencyHint;
    else
        hints.flags &= ~XUrgencyHint;
    XSetWMHints(c.display(), w, &hints);
}

void flashWindow(WindowId window) { setUrgency(window, true); }

void endFlash(WindowId window) { setUrgency(window, false); }

namespace {

// The connection and the shared-memory segment of the last grab, kept because making them anew
// costs many times the grab itself (the segment's pages are faulted in on both sides each time).
class ScreenGrabber {
public:
    ~ScreenGrabber()
    {
        releaseSegment();
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }

    bool grab(int x, int y, int width, int height, const PixelsUser& use)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (!FDisplay && !(FDisplay = XOpenDisplay(nullptr)))
            return false;
        // Xlib's default handler would end the process on a refused request.
        const XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const bool ok =
            prepare(width, height) && XShmGetImage(FDisplay, DefaultRootWindow(FDisplay), FImage, x, y, AllPlanes);
        XSetErrorHandler(old);
        if (ok)
            use(reinterpret_cast<const std::uint8_t*>(FImage->data), std::size_t(FImage->bytes_per_line));
        return ok;
    }

private:
    bool prepare(int width, int height)
    {
        if (FImage && FImage->width == width && FImage->height == height)
            return true;
        releaseSegment();
        const int screen = DefaultScreen(FDisplay);
        Visual* visual = DefaultVisual(FDisplay, screen);
        if (width <= 0 || height <= 0 || !XShmQueryExtension(FDisplay) || visual->red_mask != 0xff0000
            || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
            return false;
        FImage =
            XShmCreateImage(FDisplay, visual, DefaultDepth(FDisplay, screen), ZPixmap, nullptr, &FInfo, width, height);
        if (!FImage || FImage->bits_per_pixel != 32) {
            releaseSegment();
            return false;
        }
        FInfo.shmid = shmget(IPC_PRIVATE, std::size_t(FImage->bytes_per_line) * height, IPC_CREAT | 0600);
        void* memory = FInfo.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(FInfo.shmid, nullptr, 0);
        FInfo.shmaddr = FImage->data = memory == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(memory);
        FInfo.readOnly = False;
        FAttached = FInfo.shmaddr && XShmAttach(FDisplay, &FInfo);
        XSync(FDisplay, False);
        // Marked for removal at once: freed when both sides let go, even if this process dies.
        if (FInfo.shmid >= 0)
            shmctl(FInfo.shmid, IPC_RMID, nullptr);
        if (!FAttached)
            releaseSegment();
        return FAttached;
    }

    void releaseSegment()
    {
        if (FAttached) {
            XShmDetach(FDisplay, &FInfo);
            XSync(FDisplay, False);
        }
        if (FInfo.shmaddr)
            shmdt(FInfo.shmaddr);
        if (FImage)
            XDestroyImage(FImage);
        FInfo = XShmSegmentInfo{};
        FImage = nullptr;
        FAttached = false;
    }

    std::mutex FMutex;
    Display* FDisplay = nullptr;
    XShmSegmentInfo FInfo{};
    XImage* FImage = nullptr;
    bool FAttached = false;
};

} // namespace

bool grabScreenRect(int x, int y, int width, int height, const PixelsUser& use)
{
    static ScreenGrabber grabber;
    return grabber.grab(x, y, width, height, use);
}

} // namespace os
