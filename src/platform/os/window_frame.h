#pragma once

// The frame the system draws around a top-level window: what separates its outer size and
// place from its client area's.

#include "os.h"

namespace os {

// Widths of the frame's four sides in device pixels; all 0 where nobody draws a frame (X11
// without a window manager).
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The frame as the system reports it for an existing native window, shown or not yet shown:
// Windows measures it from the window's style; an X11 window manager tells what it will draw
// when asked before the window is mapped.
FrameExtents windowFrame(WindowId window);

} // namespace os
