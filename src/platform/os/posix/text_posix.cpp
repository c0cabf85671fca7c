#include "os.h"
#include "utf8_posix.h"

#include <array>

namespace os {

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A file name's byte that is not part of valid UTF-8 is kept as U+DC00 plus the byte.
constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

} // namespace

namespace detail {

bool decodeUtf8(std::string_view bytes, Text& out)
{
    out.clear();
    out.reserve(bytes.size());
    for (std::size_t p = 0; p < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[p]);
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++p;
            continue;
        }
        // The lead byte gives the length and the smallest value that length may carry: a
        // shorter form (overlong), a surrogate or a value past U+10FFFF is no UTF-8.
        std::size_t len;
        char32_t cp;
        char32_t least;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1Fu, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0Fu, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - p < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto next = static_cast<unsigned char>(bytes[p + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return true;
}

namespace {
// Byte by byte: a valid sequence as its character, an ASCII byte as itself and any other byte as
// what `stray` makes of it.
template <typename Stray> Text decodeLeniently(std::string_view bytes, Stray stray)
{
    Text out;
    if (decodeUtf8(bytes, out))
        return out;
    out.clear();
    Text one;
    for (std::size_t p = 0; p < bytes.size();) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(bytes[p]);
        if (c >= 0xC2 && c <= 0xF4)
            len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (len > 1 && bytes.size() - p >= len && decodeUtf8(bytes.substr(p, len), one)) {
            out += one;
            p += len;
        } else if (c < 0x80) {
            out.push_back(char16_t(c));
            ++p;
        } else {
            out.push_back(stray(c));
            ++p;
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp)
{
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
} // namespace

Text fromUtf8(std::string_view bytes)
{
    return decodeLeniently(bytes, [](unsigned char) { return u'\uFFFD'; });
}

Text decodeFileName(std::string_view bytes)
{
    return decodeLeniently(bytes, [](unsigned char c) { return char16_t(0xDC00 + c); });
}

std::string encodeFileName(std::u16string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t cp = name[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (name[++i] - 0xDC00);
        } else if (cp >= kFirstKeptByte && cp <= kLastKeptByte) {
            out.push_back(char(cp - 0xDC00));
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        appendUtf8(out, cp);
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
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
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

namespace {
// The low half of a surrogate pair may fall in the same range: only a lone one is a kept byte.
bool keptByteAt(const Text& text, std::size_t i)
{
    const char16_t c = text[i];
    return c >= kFirstKeptByte && c <= kLastKeptByte && !(i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
}
} // namespace

bool fileNamesAreBytes() { return true; }

bool hasKeptBytes(const Text& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (keptByteAt(text, i))
            return true;
    return false;
}

Text readableName(const Text& text)
{
    // The letter the byte stands for in the ANSI code page; one it leaves undefined would be an
    // invisible control character, so it shows as U+FFFD.
    Text out = text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!keptByteAt(text, i))
            continue;
        const char16_t b = text[i] - 0xDC00;
        out[i] = b >= 0xA0 ? b : kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : u'\uFFFD';
    }
    return out;
}

Text commandLineText(int argc, char** argv)
{
    // Each argument in double quotes, so blanks inside it survive the cutting rules and an empty
    // argument becomes "" (which the rules drop). The cutting rules have no escape for a quote, so
    // one inside an argument is dropped, as a Windows command line cannot pass it either: it would
    // end the quoted run and take the following arguments into this one. The arguments are taken
    // as UTF-8; one that is not UTF-8 came from a program that writes the 8-bit code page, and is
    // read in it.
    Text line;
    Text argument;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line.push_back(u' ');
        line.push_back(u'"');
        if (!detail::decodeUtf8(argv[i], argument))
            argument = fromAnsi(argv[i]);
        for (char16_t c : argument)
            if (c != u'"')
                line.push_back(c);
        line.push_back(u'"');
    }
    return line;
}

} // namespace os
