#pragma once

// What a child of the launcher does between fork and exec.

#include <sys/syscall.h>
#include <unistd.h>

namespace os::detail {

// The highest descriptor number a child may hold, read before fork (sysconf is not
// async-signal-safe).
inline int descriptorLimit()
{
    const long limit = sysconf(_SC_OPEN_MAX);
    return limit > 0 && limit < (1 << 20) ? int(limit) : (1 << 20);
}

// Closes every descriptor but the standard streams: a started program holds none of the
// launcher's connections, pipes or lock files, whoever opened them and however. Async-signal-safe.
// `keep`, when not -1, stays open as well (a close-on-exec report pipe). Async-signal-safe.
inline void keepOnlyStandardStreams(int limit, int keep = -1)
{
    const auto closeRange = [limit](int first, int last) {
#ifdef SYS_close_range
        if (syscall(SYS_close_range, unsigned(first), last < 0 ? ~0U : unsigned(last), 0U) == 0)
            return;
#endif
        for (int fd = first; fd < limit && (last < 0 || fd <= last); ++fd)
            close(fd);
    };
    if (keep < 3) {
        closeRange(3, -1);
        return;
    }
    if (keep > 3)
        closeRange(3, keep - 1);
    closeRange(keep + 1, -1);
}

} // namespace os::detail
