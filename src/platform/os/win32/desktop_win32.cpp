#include "os.h"

#include <windows.h>
#include <shellapi.h>

namespace os {

namespace {
// ShellExecuteW reports success with a value above 32.
bool shellOpen(const Text& file, int show)
{
    HINSTANCE result =
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(file.c_str()), nullptr, nullptr, show);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
} // namespace

void openWithDesktop(const Text& address)
{
    if (!address.empty())
        shellOpen(address, SW_SHOWNORMAL);
}

bool startProgramMinimized(const Text& programPath)
{
    return !programPath.empty() && shellOpen(programPath, SW_MINIMIZE);
}

} // namespace os
