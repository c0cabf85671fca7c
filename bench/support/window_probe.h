#pragma once

// Watches the X server for a process's windows: the first one mapped, and the waiting picture
// first painted (the blue box of its upper part, sampled on the screen itself, so that only
// pixels really shown count). Each look is a few requests on one connection, far quicker than a
// tool's process.

#include <QtGlobal>

struct _XDisplay;

namespace launch_bench {

class WindowProbe {
public:
    WindowProbe();
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    // A mapped top-level window of the process, 0 when there is none yet.
    unsigned long MappedWindow(qint64 pid);
    // True once a mapped top-level window of the process shows the picture.
    bool Painted(qint64 pid);

private:
    // The first mapped top-level window of the process that passes the test, or 0.
    template <typename Test> unsigned long FindWindow(qint64 pid, Test test);

    _XDisplay* FDisplay;
};

} // namespace launch_bench
