#include "os.h"
#include "common/process_internal.h"

namespace os {

Text runCommandCapturingOutput(const Text& commandLine, const Text& workingDir)
{
    try {
        return runPlatformCommand(commandLine, workingDir);
    } catch (...) {
        return Text();
    }
}

} // namespace os
