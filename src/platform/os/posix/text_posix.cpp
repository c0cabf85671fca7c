#include "os.h"
#include "utf8_posix.h"

#include <array>

namespace os {

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

namespace detail {

Text fromUtf8(std::string_view bytes)
{
    Text out;
    for (std::size_t p = 0; p < bytes.size();) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[p + k]) & 0x3Fu; };
        unsigned char c = static_cast<unsigned char>(bytes[p]);
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (p + len > bytes.size())
            len = 1;
        char32_t cp = len == 4 ? ((c & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3)
            : len == 3         ? ((c & 0x0Fu) << 12) | (byte(1) << 6) | byte(2)
            : len == 2         ? ((c & 0x1Fu) << 6) | byte(1)
                               : c;
        p += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace detail

unsigned ansiCodePage() { return 1252; }

std::string toAnsi(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF)
            ++i; // one character outside the code page, one '?'
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            // the five undefined bytes stand for themselves both ways, as on Windows
            if (kHigh[k] != 0 ? kHigh[k] == c : c == 0x80 + k)
                mapped = static_cast<char>(0x80 + k);
        out.push_back(mapped);
    }
    return out;
}

Text fromAnsi(std::string_view bytes)
{
    Text out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b >= 0x80 && b <= 0x9F)
            out.push_back(kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : char16_t(b));
        else
            out.push_back(char16_t(b));
    }
    return out;
}

Text commandLineText(int argc, char** argv)
{
    // Each argument in double quotes, so blanks inside it survive the cutting rules and an empty
    // argument becomes "" (which the rules drop). The cutting rules have no escape for a quote, so
    // one inside an argument is dropped, as a Windows command line cannot pass it either: it would
    // end the quoted run and take the following arguments into this one. The arguments are taken
    // as UTF-8.
    Text line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line.push_back(u' ');
        line.push_back(u'"');
        for (char16_t c : detail::fromUtf8(argv[i]))
            if (c != u'"')
                line.push_back(c);
        line.push_back(u'"');
    }
    return line;
}

} // namespace os
