#include "os.h"
#include "common/process_internal.h"

#include <atomic>

namespace os {

namespace {
std::atomic<std::int64_t> limit{60000};
} // namespace

std::int64_t commandTimeLimitMs() { return limit; }

void setCommandTimeLimitMsForTests(std::int64_t limitMs) { limit = limitMs; }

Text runCommandCapturingOutput(const Text& commandLine, const Text& workingDir, bool* timedOut)
{
    bool ended = false;
    Text out;
    try {
        if (usableAsCommandFolder(workingDir))
            out = runPlatformCommand(commandLine, workingDir, commandTimeLimitMs(), ended);
    } catch (...) {
        out.clear();
    }
    if (timedOut)
        *timedOut = ended;
    return out;
}

} // namespace os
