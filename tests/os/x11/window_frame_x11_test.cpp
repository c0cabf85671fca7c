// The frame a window manager draws, told before the window first shows (the test command starts
// Xvfb, and openbox for the WithWindowManager cases).
#include "test_support.h"
#include "window_frame.h"

#include <gtest/gtest.h>
// after gtest: Xlib defines None, Bool, Status as macros
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
    const os::FrameExtents told = os::windowFrame(FWindow);
    EXPECT_GT(told.top, told.bottom) << "a title bar above the window";

    XMapWindow(FDisplay, FWindow);
    ASSERT_TRUE(waitFor([&] { return framed(); })) << "the window manager drew no frame";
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
