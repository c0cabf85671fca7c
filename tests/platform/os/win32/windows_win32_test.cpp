// Window lookup across processes with FindWindowW (under Wine, with its null graphics driver).
#include "os.h"
#include "test_support.h"
#include "win32_support.h"

#include <gtest/gtest.h>

using test_support::ChildProcess;
using test_support::waitFor;

namespace {
HWND hwnd(os::WindowId id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)); }

os::WindowId waitForWindow(const std::u16string& title)
{
    os::WindowId found = 0;
    waitFor([&] { return (found = os::findWindowByTitle(title)) != 0; });
    return found;
}
} // namespace

TEST(Win32Windows, FindsAWindowOfAnotherProcessByTitleIgnoringCase)
{
    ChildProcess helper(L"os_window_helper.exe", L"\"Solicita\u00e7\u00e3o de Servi\u00e7os\"");
    ASSERT_TRUE(helper.started());
    os::WindowId w = waitForWindow(u"SOLICITA\u00c7\u00c3O DE SERVI\u00c7OS");
    ASSERT_NE(w, 0u);
    EXPECT_EQ(os::findWindowByTitle(u"solicita\u00e7\u00e3o de servi\u00e7os"), w);
    EXPECT_EQ(os::findWindowByTitle(u"Solicita\u00e7\u00e3o de Servi\u00e7o"), 0u) << "equality, not a prefix";
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd(w), &owner);
    EXPECT_NE(owner, GetCurrentProcessId());
}

TEST(Win32Windows, RestoreBringsBackAMinimisedWindowToTheFront)
{
    ChildProcess other(L"os_window_helper.exe", L"\"Outra janela\" --activate");
    os::WindowId front = waitForWindow(u"Outra janela");
    ASSERT_NE(front, 0u);
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == hwnd(front); }));
    ChildProcess helper(L"os_window_helper.exe", L"\"Parvilon - Atendimento\" --minimized");
    ASSERT_TRUE(helper.started());
    os::WindowId w = waitForWindow(u"parvilon - atendimento");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(waitFor([&] { return IsIconic(hwnd(w)) != FALSE; }));
    os::restoreAndBringToFront(w);
    EXPECT_TRUE(waitFor([&] { return !IsIconic(hwnd(w)) && IsWindowVisible(hwnd(w)); }));
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == hwnd(w); }));
}

TEST(Win32Windows, FlashAndRestoreOfNoWindowDoNothing)
{
    os::flashWindow(0);
    os::restoreAndBringToFront(0);
    EXPECT_EQ(os::findWindowByTitle(u"No window has this title 7f3a"), 0u);
}
