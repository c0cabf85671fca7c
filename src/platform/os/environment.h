#pragma once

// The process environment, in full UTF-16 where the system keeps it so (Windows), so that
// paths with any characters reach the libraries and child processes that read it.

#include "os.h"

#include <string>
#include <vector>

namespace os {

// Sets a variable of this process, inherited by the processes it starts; false when the system
// refused it.
bool setEnvironmentVariable(const Text& name, const Text& value);

// Where the toolkit and the browser engine keep their per-user settings, caches and data, for
// this process alone: on POSIX XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_DATA_HOME point at the
// folders given, while the programs it starts (the default browser, the helpers) get the values
// the variables had before. Windows takes those places from its known folders: nothing changes.
void keepUserFoldersIn(const Text& configDir, const Text& cacheDir, const Text& dataDir);

// The environment a started program gets, as NAME=value entries: this process's, with the
// variables keepUserFoldersIn changed put back as they were.
std::vector<std::string> environmentForChildren();

} // namespace os
