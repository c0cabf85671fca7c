#include "os.h"

#include <windows.h>

namespace os {

namespace {
HWND handle(WindowId window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
} // namespace

WindowId findWindowByTitle(const Text& title)
{
    HWND found = FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(title.c_str()));
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(found));
}

void restoreAndBringToFront(WindowId window)
{
    if (!window)
        return;
    ShowWindow(handle(window), SW_RESTORE);
    SetForegroundWindow(handle(window));
}

void flashWindow(WindowId window)
{
    if (window)
        FlashWindow(handle(window), TRUE);
}

void endFlash(WindowId window)
{
    if (window)
        FlashWindow(handle(window), FALSE);
}

// The toolkit's grab already is the GDI copy of the screen.
bool grabScreenRect(int, int, int, int, const PixelsUser&) { return false; }

} // namespace os
