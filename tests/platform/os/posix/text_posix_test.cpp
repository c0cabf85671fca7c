#include "os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

os::Text LaunchValue(std::string value)
{
    char program[] = "p";
    char* argv[] = {program, value.data(), nullptr};
    const os::Text line = os::commandLineText(2, argv);
    return line.substr(5, line.size() - 6); // "p" "value"
}

struct Case {
    const char* what;
    std::string bytes;
    std::u16string value;
};

} // namespace

TEST(LaunchValues, AreReadAsUtf8OrInTheAnsiCodePage)
{
    const std::vector<Case> cases = {
        {"UTF-8 name", "Jo\xC3\xA3o Ant\xC3\xB4nio Silva", u"Jo\u00E3o Ant\u00F4nio Silva"},
        {"Latin-1 name keeps the letters after the accented ones", "Jo\xE3o Ant\xF4nio Silva",
         u"Jo\u00E3o Ant\u00F4nio Silva"},
        {"Windows-1252 euro sign", "\x80 10", u"\u20AC 10"},
        {"UTF-8 euro sign", "\xE2\x82\xAC 10", u"\u20AC 10"},
        {"four-byte sequence becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"truncated two-byte sequence at the end", "ol\xC3", u"ol\u00C3"},
        {"truncated three-byte sequence before a letter", "\xE2\x82x", u"\u00E2\u201Ax"},
        {"overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\u00E0\u20AC\u00AF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},
        {"stray continuation byte", "a\xA9", u"a\u00A9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LaunchValue(c.bytes), c.value);
    }
}
