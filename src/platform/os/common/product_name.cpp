#include "os.h"

#include <string>

namespace os {

namespace {
Text ascii(const std::string& s) { return Text(s.begin(), s.end()); }
} // namespace

Text productNameFromVersion(const WindowsVersion& v)
{
    const bool ws = v.workstation;
    std::string name;
    if (v.major == 5 && v.minor == 0)
        name = "Windows 2000";
    else if (v.major == 5 && v.minor == 1)
        name = "Windows XP";
    else if (v.major == 5 && v.minor == 2)
        // The 64-bit edition of XP carries the Server 2003 numbers.
        name = ws && v.x64 ? "Windows XP" : "Windows Server 2003";
    else if (v.major == 6 && v.minor == 0)
        name = ws ? "Windows Vista" : "Windows Server 2008";
    else if (v.major == 6 && v.minor == 1)
        name = ws ? "Windows 7" : "Windows Server 2008 R2";
    else if (v.major == 6 && v.minor == 2)
        name = ws ? "Windows 8" : "Windows Server 2012";
    else if (v.major == 6 && v.minor == 3)
        name = ws ? "Windows 8.1" : "Windows Server 2012 R2";
    else if (v.major == 10 && v.minor == 0 && ws)
        name = v.build >= 22000 ? "Windows 11" : "Windows 10";
    else if (v.major == 10 && v.minor == 0)
        name = v.build >= 20348 ? "Windows Server 2022"
            : v.build >= 17763  ? "Windows Server 2019"
                                : "Windows Server 2016";
    else
        name = "Windows " + std::to_string(v.major) + "." + std::to_string(v.minor);
    return ascii(name);
}

} // namespace os
