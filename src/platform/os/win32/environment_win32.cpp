#include "environment.h"

#include <windows.h>

#include <stdlib.h>

namespace os {

bool setEnvironmentVariable(const Text& name, const Text& value)
{
    const auto* wideName = reinterpret_cast<const wchar_t*>(name.c_str());
    const auto* wideValue = reinterpret_cast<const wchar_t*>(value.c_str());
    // The C runtime keeps its own copy, which libraries read with _wgetenv; the system's block
    // is what child processes inherit.
    return _wputenv_s(wideName, wideValue) == 0 && SetEnvironmentVariableW(wideName, wideValue) != 0;
}

void keepUserFoldersIn(const Text&, const Text&, const Text&) { }

std::vector<std::string> environmentForChildren() { return {}; }

} // namespace os
