#include "os.h"

#include <windows.h>

#include <vector>

namespace os {

namespace {

// GetVersionExW reports what the executable's manifest allows (6.2 without one); ntdll tells
// the truth.
bool realVersion(OSVERSIONINFOEXW& info)
{
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                    : nullptr;
    return fn && fn(&info) == 0;
}

} // namespace

Text productName()
{
    OSVERSIONINFOEXW info;
    if (!realVersion(info))
        return u"Windows";
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    WindowsVersion v;
    v.major = info.dwMajorVersion;
    v.minor = info.dwMinorVersion;
    v.build = info.dwBuildNumber;
    v.workstation = info.wProductType == VER_NT_WORKSTATION;
    v.x64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64
        || system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64
        || system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64;
    return productNameFromVersion(v);
}

Text readMachineRegistryString(const Text& key, const Text& valueName)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(key.c_str()), 0, KEY_READ, &h)
        != ERROR_SUCCESS)
        return Text();
    Text out;
    const wchar_t* name = reinterpret_cast<const wchar_t*>(valueName.c_str());
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One more character: a stored string need not end with a null.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = DWORD((buffer.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS)
            out.assign(reinterpret_cast<const char16_t*>(buffer.data()));
    }
    RegCloseKey(h);
    return out;
}

} // namespace os
