// Writes the command-line text the OS layer sees, as UTF-8, to the file named by the
// environment variable PARVILON_CMDLINE_OUT. With PARVILON_RUN_COMMAND set it runs that command
// in its own folder through the OS layer instead, and writes what the command printed. On Windows,
// with PARVILON_SHOW_OUT set, it also writes there how it was asked to show its window.
#include "os.h"

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) { // the tests stay inside the BMP
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const char* named = std::getenv("PARVILON_CMDLINE_OUT");
    if (!named)
        return 2;
    const std::string out = named; // changing the environment below may move its text
#ifdef _WIN32
    if (const char* show = std::getenv("PARVILON_SHOW_OUT")) {
        STARTUPINFOW info{};
        info.cb = sizeof info;
        GetStartupInfoW(&info);
        std::ofstream(show, std::ios::binary)
            << ((info.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(info.wShowWindow) : std::string("default"));
    }
#endif
    if (const char* command = std::getenv("PARVILON_RUN_COMMAND")) {
        const std::string line = command;
        // What the command starts must not run the command again.
#ifdef _WIN32
        _putenv_s("PARVILON_RUN_COMMAND", "");
#else
        unsetenv("PARVILON_RUN_COMMAND");
#endif
        const std::u16string printed =
            os::runCommandCapturingOutput(std::u16string(line.begin(), line.end()), os::executableDir());
        std::ofstream(out, std::ios::binary) << utf8(printed);
        return 0;
    }
    std::ofstream(out, std::ios::binary) << utf8(os::commandLineText(argc, argv));
    return 0;
}
