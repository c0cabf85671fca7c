#pragma once

// The process environment, in full UTF-16 where the system keeps it so (Windows), so that
// paths with any characters reach the libraries and child processes that read it.

#include "os.h"

namespace os {

// Sets a variable of this process, inherited by the processes it starts; false when the system
// refused it.
bool setEnvironmentVariable(const Text& name, const Text& value);

} // namespace os
