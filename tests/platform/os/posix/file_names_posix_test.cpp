#include "os.h"
#include "posix/utf8_posix.h"
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::TempDir;

namespace {

struct NameCase {
    const char* what;
    std::string bytes; // the name as the file system holds it
    std::u16string listed; // as the listing gives it
    std::u16string readable;
};

const std::vector<NameCase>& nameCases()
{
    static const std::vector<NameCase> cases = {
        {"valid UTF-8", "relat\xC3\xB3rio.txt", u"relat\u00F3rio.txt", u"relat\u00F3rio.txt"},
        {"Latin-1 bytes", "Jo\xE3o Ant\xF4nio.pdf", u"Jo\xDCE3o Ant\xDCF4nio.pdf", u"Jo\u00E3o Ant\u00F4nio.pdf"},
        {"a lone continuation byte",
         "a\xA9"
         "b",
         u"a\xDCA9"
         u"b",
         u"a\u00A9b"},
        {"a truncated sequence at the end", "ol\xC3", u"ol\xDCC3", u"ol\u00C3"},
        {"a truncated sequence before a letter", "\xE2\x82x.txt", u"\xDCE2\xDC82x.txt", u"\u00E2\u201Ax.txt"},
        {"an overlong form", "\xC0\xAF.txt", u"\xDCC0\xDCAF.txt", u"\u00C0\u00AF.txt"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", u"\u00ED\u00A0\u20AC"},
        {"a byte the code page leaves undefined", "\x81.txt", u"\xDC81.txt", u"\uFFFD.txt"},
        {"a character beyond U+FFFF whose second half looks like a kept byte", "\xF0\x9F\x82\xA1\xA1",
         u"\U0001F0A1\xDCA1", u"\U0001F0A1\u00A1"},
        {"UTF-8 beside a stray byte", "\xC3\xA7\xE7", u"\u00E7\xDCE7", u"\u00E7\u00E7"},
    };
    return cases;
}

} // namespace

TEST(PosixFileNames, ListedNamesOpenTheirOwnBytes)
{
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.what);
        TempDir tmp("parvilon_os_names");
        static const char kStart[] = "conte\xFA"
                                     "do\0inteiro";
        const std::string content = std::string(kStart, sizeof kStart - 1) + std::string(70000, 'x');
        std::ofstream(tmp.path() / fs::path(c.bytes), std::ios::binary) << content;

        const std::vector<os::DirectoryEntry> entries = os::listDirectory(tmp.path().u16string());
        ASSERT_EQ(entries.size(), 1u);
        const os::DirectoryEntry& entry = entries[0];
        EXPECT_EQ(entry.name, c.listed);
        EXPECT_TRUE(entry.isFile);
        EXPECT_FALSE(entry.isDirectory);
        EXPECT_EQ(entry.size, std::int64_t(content.size()));
        EXPECT_EQ(os::hasKeptBytes(entry.name), c.listed != c.readable);
        EXPECT_EQ(os::readableName(entry.name), c.readable);

        // The listed name reaches the system byte for byte.
        const os::Text path = tmp.path().u16string() + u"/" + entry.name;
        EXPECT_TRUE(os::fileExists(path));
        EXPECT_TRUE(os::pathExists(path));
        EXPECT_EQ(os::fileSize(path), std::int64_t(content.size()));
        std::string read;
        os::Text error;
        ASSERT_TRUE(os::readFileDenyingWriters(path, read, error));
        EXPECT_EQ(read, content);
        EXPECT_EQ(os::detail::encodeFileName(entry.name), c.bytes);
    }
}

TEST(PosixFileNames, EveryByteStringComesBackAsItWas)
{
    // Each single byte, and each pair of bytes: every kind of lead, continuation and stray byte
    // next to each other.
    for (int a = 1; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            std::string bytes(1, char(a));
            if (b > 0)
                bytes.push_back(char(b));
            const os::Text name = os::detail::decodeFileName(bytes);
            ASSERT_EQ(os::detail::encodeFileName(name), bytes) << a << " " << b;
            os::Text strict;
            if (os::detail::decodeUtf8(bytes, strict)) {
                ASSERT_EQ(name, strict) << a << " " << b;
            }
        }
    }
}

TEST(PosixFileNames, ALoneSurrogateNoListingGivesIsNoCrash)
{
    // Only U+DC80..U+DCFF stand for a byte; any other lone surrogate is written as U+FFFD.
    EXPECT_EQ(os::detail::encodeFileName(u"a\xD800"
                                         u"b\xDC7F"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    TempDir tmp("parvilon_os_lone");
    EXPECT_FALSE(os::fileExists(tmp.path().u16string() + u"/\xD800"));
    EXPECT_EQ(os::fileSize(tmp.path().u16string() + u"/\xD800"), -1);
}

TEST(PosixFileNames, LaunchValuesKeepTheirOwnReading)
{
    // A launch value is text from another program: bytes outside UTF-8 are letters of the ANSI
    // code page there, never kept bytes.
    std::string value = "Jo\xE3o";
    char program[] = "p";
    char* argv[] = {program, value.data(), nullptr};
    const os::Text line = os::commandLineText(2, argv);
    EXPECT_EQ(line, u"\"p\" \"Jo\u00E3o\"");
    EXPECT_FALSE(os::hasKeptBytes(line));
}
