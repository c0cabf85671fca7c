#pragma once

// Watches the X server's screen for a process's first painted waiting picture: the blue box of
// the picture's upper half, sampled on the screen itself, so that only pixels really shown count.

#include <QtGlobal>

struct _XDisplay;

namespace launch_bench {

class PictureProbe {
public:
    PictureProbe();
    ~PictureProbe();
    PictureProbe(const PictureProbe&) = delete;
    PictureProbe& operator=(const PictureProbe&) = delete;

    // True once a mapped top-level window of the process shows the picture.
    bool Painted(qint64 pid);

private:
    _XDisplay* FDisplay;
};

} // namespace launch_bench
