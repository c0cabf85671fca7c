#pragma once

#include "os.h"

namespace os {

// The path without the separators at its end ("/" on POSIX, "\" and "/" on Windows), its root
// ("/", "C:\") kept: with a trailing separator a link at the path stands for the folder it points
// to, without one it is the link itself.
Text withoutTrailingSeparators(const Text& path);

} // namespace os
