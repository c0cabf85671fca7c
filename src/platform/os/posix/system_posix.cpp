#include "os.h"
#include "utf8_posix.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <sys/utsname.h>

namespace os {

namespace {

std::string unquote(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string osReleaseName()
{
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("PRETTY_NAME=", 0) == 0)
                return unquote(line.substr(12));
    }
    return std::string();
}

// Start-up refuses names with these words; another system must never be taken for them.
bool namesARefusedWindows(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("xp") != std::string::npos || name.find("vista") != std::string::npos;
}

} // namespace

Text productName()
{
    std::string name = osReleaseName();
    if (name.empty() || namesARefusedWindows(name)) {
        utsname u{};
        name = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : std::string();
    }
    if (name.empty() || namesARefusedWindows(name))
        name = "Linux";
    return detail::fromUtf8(name);
}

Text readMachineRegistryString(const Text&, const Text&) { return Text(); }

void forEachInternetCacheEntry(const std::function<void(const Text&)>&) { }

bool deleteInternetCacheEntry(const Text&) { return false; }

} // namespace os
