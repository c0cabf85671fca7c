// The frame a window manager draws, told before the window first shows (the test command starts
// Xvfb, and openbox for the WithWindowManager cases).
#include "test_support.h"
#include "window_frame.h"

#include <gtest/gtest.h>
// after gtest: Xlib defines None, Bool, Status as macros
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

using test_support::waitFor;

namespace {

class X11Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(FDisplay, nullptr) << "these tests need an X server";
        FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 415, 450, 0, 0, 0);
        XStoreName(FDisplay, FWindow, "moldura");
        XSync(FDisplay, False);
    }
    void TearDown() override
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }

    // The frame around the mapped window as drawn: its top-level ancestor against itself.
    os::FrameExtents drawnFrame()
    {
        Window top = FWindow;
        while (true) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(FDisplay, top, &root, &parent, &children, &count);
            if (children)
                XFree(children);
            if (parent == root)
                break;
            top = parent;
        }
        XWindowAttributes outer{}, client{};
        XGetWindowAttributes(FDisplay, top, &outer);
        XGetWindowAttributes(FDisplay, FWindow, &client);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(FDisplay, FWindow, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
        return {x - outer.x, y - outer.y, outer.x + outer.width - x - client.width,
                outer.y + outer.height - y - client.height};
    }
    bool framed()
    {
        XSync(FDisplay, False);
        const os::FrameExtents f = drawnFrame();
        return f.top > 0;
    }

    Display* FDisplay = nullptr;
    Window FWindow = 0;
};

// A window manager of the test's own on a screen that has none: it announces the frame hints
// and, when it answers, tells a frame request at once; a silent one never answers.
class FakeWindowManager {
public:
    static constexpr long Left = 3, Right = 4, Top = 25, Bottom = 5;

    explicit FakeWindowManager(bool answers)
    {
        FDisplay = XOpenDisplay(nullptr);
        if (!FDisplay)
            return;
        const Window root = DefaultRootWindow(FDisplay);
        FCheck = XCreateSimpleWindow(FDisplay, root, 0, 0, 1, 1, 0, 0, 0);
        long check = long(FCheck);
        XChangeProperty(FDisplay, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
        long supported[] = {long(atom("_NET_FRAME_EXTENTS")), long(atom("_NET_REQUEST_FRAME_EXTENTS"))};
        XChangeProperty(FDisplay, root, atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(supported), 2);
        XSelectInput(FDisplay, root, SubstructureNotifyMask);
        XSync(FDisplay, False);
        if (answers)
            FThread = std::thread([this] { answer(); });
    }
    ~FakeWindowManager()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (!FDisplay)
            return;
        const Window root = DefaultRootWindow(FDisplay);
        XDeleteProperty(FDisplay, root, atom("_NET_SUPPORTING_WM_CHECK"));
        XDeleteProperty(FDisplay, root, atom("_NET_SUPPORTED"));
        XDestroyWindow(FDisplay, FCheck);
        XCloseDisplay(FDisplay);
    }
    bool running() const { return FDisplay != nullptr; }
    int requests() const { return FRequests; }

private:
    Atom atom(const char* name) { return XInternAtom(FDisplay, name, False); }
    void answer()
    {
        const Atom request = atom("_NET_REQUEST_FRAME_EXTENTS");
        const Atom extents = atom("_NET_FRAME_EXTENTS");
        while (!FStop) {
            while (XPending(FDisplay)) {
                XEvent event;
                XNextEvent(FDisplay, &event);
                if (event.type != ClientMessage || event.xclient.message_type != request)
                    continue;
                // Counted before the answer, which the asking side may act on at once.
                ++FRequests;
                long sides[] = {Left, Right, Top, Bottom};
                XChangeProperty(FDisplay, event.xclient.window, extents, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(sides), 4);
                XFlush(FDisplay);
            }
            pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
            poll(&fd, 1, 50);
        }
    }

    Display* FDisplay = nullptr;
    Window FCheck = 0;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FRequests{0};
};

} // namespace

TEST_F(X11Frame, NoFrameWithoutAWindowManager)
{
    const os::FrameExtents frame = os::windowFrame(FWindow);
    EXPECT_EQ(frame.left + frame.top + frame.right + frame.bottom, 0);
    XMapWindow(FDisplay, FWindow);
    XSync(FDisplay, False);
    const os::FrameExtents mapped = os::windowFrame(FWindow);
    EXPECT_EQ(mapped.left + mapped.top + mapped.right + mapped.bottom, 0);
}

TEST_F(X11Frame, WithWindowManagerFrameIsToldBeforeTheWindowShowsAndIsTheOneDrawn)
{
    // A busy window manager may answer after the request's deadline (tested on its own below);
    // its answer stays on the window, where the next request finds it.
    os::FrameExtents told;
    ASSERT_TRUE(waitFor([&] { return (told = os::windowFrame(FWindow)).top > 0; }, std::chrono::seconds(60)))
        << "the window manager told no frame";
    EXPECT_GT(told.top, told.bottom) << "a title bar above the window";

    XMapWindow(FDisplay, FWindow);
    ASSERT_TRUE(waitFor([&] { return framed(); }, std::chrono::seconds(60))) << "the window manager drew no frame";
    // Framed, the window may still be on its way to its place: measure once it stands still.
    os::FrameExtents drawn = drawnFrame();
    (void)waitFor([&] {
        drawn = drawnFrame();
        return drawn.left == told.left && drawn.top == told.top && drawn.right == told.right
            && drawn.bottom == told.bottom;
    });
    EXPECT_EQ(told.left, drawn.left);
    EXPECT_EQ(told.top, drawn.top);
    EXPECT_EQ(told.right, drawn.right);
    EXPECT_EQ(told.bottom, drawn.bottom);

    const os::FrameExtents shown = os::windowFrame(FWindow);
    EXPECT_EQ(shown.top, drawn.top);
}

TEST_F(X11Frame, FrameToldByTheWindowManagerIsTheOneReturned)
{
    FakeWindowManager wm(true);
    ASSERT_TRUE(wm.running());
    const os::FrameExtents told = os::windowFrame(FWindow);
    EXPECT_EQ(wm.requests(), 1);
    EXPECT_EQ(told.left, FakeWindowManager::Left);
    EXPECT_EQ(told.right, FakeWindowManager::Right);
    EXPECT_EQ(told.top, FakeWindowManager::Top);
    EXPECT_EQ(told.bottom, FakeWindowManager::Bottom);
    // Told once, the frame is read from the window without asking again.
    const os::FrameExtents again = os::windowFrame(FWindow);
    EXPECT_EQ(again.top, FakeWindowManager::Top);
    EXPECT_EQ(wm.requests(), 1);
}

TEST_F(X11Frame, WindowManagerThatNeverAnswersGivesNoFrame)
{
    FakeWindowManager wm(false);
    ASSERT_TRUE(wm.running());
    // The request ends at its deadline instead of waiting for ever.
    const os::FrameExtents told = os::windowFrame(FWindow);
    EXPECT_EQ(told.left + told.top + told.right + told.bottom, 0);
}
