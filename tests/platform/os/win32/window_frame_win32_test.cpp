// The frame of a window not shown yet, as the system measures it from the window's style.
#include "window_frame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace {

struct FrameCase {
    const char* name;
    DWORD style;
};

os::WindowId createHidden(DWORD style)
{
    return reinterpret_cast<std::uintptr_t>(
        CreateWindowExW(0, L"STATIC", L"moldura", style, 100, 100, 415, 450, nullptr, nullptr, nullptr, nullptr));
}

} // namespace

TEST(Win32WindowFrame, HiddenWindowReportsTheFrameOfItsStyle)
{
    const FrameCase cases[] = {
        {"title bar and sizing border", WS_OVERLAPPEDWINDOW},
        {"title bar, fixed size", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX},
        {"no frame", WS_POPUP},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const os::WindowId window = createHidden(c.style);
        ASSERT_NE(window, 0u);
        RECT expected{0, 0, 100, 100};
        ASSERT_TRUE(AdjustWindowRectEx(&expected, c.style, FALSE, 0));
        const os::FrameExtents frame = os::windowFrame(window);
        EXPECT_EQ(frame.left, -expected.left);
        EXPECT_EQ(frame.top, -expected.top);
        EXPECT_EQ(frame.right, expected.right - 100);
        EXPECT_EQ(frame.bottom, expected.bottom - 100);
        if (c.style != WS_POPUP)
            EXPECT_GT(frame.top, frame.bottom) << "the title bar is part of the frame";
        DestroyWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)));
    }
}

TEST(Win32WindowFrame, NoWindowHasNoFrame)
{
    const os::FrameExtents frame = os::windowFrame(0);
    EXPECT_EQ(frame.left + frame.top + frame.right + frame.bottom, 0);
}
