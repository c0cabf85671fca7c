#include "os.h"

#include <windows.h>
#include <shellapi.h>

namespace os {

unsigned ansiCodePage() { return GetACP(); }

std::string toAnsi(std::u16string_view text)
{
    if (text.empty())
        return std::string();
    const bool utf8 = GetACP() == CP_UTF8;
    // A character outside the BMP is one character: one '?', not one per surrogate.
    std::u16string units(text);
    for (std::size_t i = 0; !utf8 && i + 1 < units.size(); ++i)
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            units.replace(i, 2, 1, u'\uFFFD');
    const wchar_t* src = reinterpret_cast<const wchar_t*>(units.data());
    const int len = int(units.size());
    // No look-alike letters ("L" for "\u0141"): what the code page lacks becomes "?". UTF-8 as the
    // ANSI code page takes neither the flag nor a default character.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    int n = WideCharToMultiByte(CP_ACP, flags, src, len, nullptr, 0, fallback, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, flags, src, len, out.data(), n, fallback, nullptr);
    return out;
}

Text fromAnsi(std::string_view bytes)
{
    if (bytes.empty())
        return Text();
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    Text out(std::size_t(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

// Windows names are UTF-16 as they stand: nothing was kept in their place.
bool fileNamesAreBytes() { return false; }

bool hasKeptBytes(const Text&) { return false; }

Text readableName(const Text& text) { return text; }

Text commandLineText(int, char**)
{
    const wchar_t* line = GetCommandLineW();
    return line ? Text(reinterpret_cast<const char16_t*>(line)) : Text();
}

} // namespace os
