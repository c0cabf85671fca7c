// Writes the command-line text the OS layer sees, as UTF-8, to the file named by the
// environment variable PARVILON_CMDLINE_OUT.
#include "os.h"

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* out = std::getenv("PARVILON_CMDLINE_OUT");
    if (!out)
        return 2;
    std::u16string text = os::commandLineText(argc, argv);
    std::string utf8;
    for (char16_t c : text) { // the tests stay inside the BMP
        if (c < 0x80) {
            utf8.push_back(char(c));
        } else if (c < 0x800) {
            utf8.push_back(char(0xC0 | (c >> 6)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(char(0xE0 | (c >> 12)));
            utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    std::ofstream(out, std::ios::binary) << utf8;
    return 0;
}
