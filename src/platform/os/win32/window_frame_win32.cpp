#include "window_frame.h"

#include <windows.h>

#include <cstdint>

namespace os {

FrameExtents windowFrame(WindowId window)
{
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client))
        return {};
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return {client.left - outer.left, client.top - outer.top, outer.right - client.right, outer.bottom - client.bottom};
}

} // namespace os
