#pragma once

#include "os.h"

namespace os {

// The platform's half of runCommandCapturingOutput, for a usable folder; it may throw (out of
// memory), the shared half turns that into empty text.
Text runPlatformCommand(const Text& commandLine, const Text& workingDir, std::int64_t limitMs, bool& timedOut);

} // namespace os
