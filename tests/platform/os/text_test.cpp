#include "os.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, RoundTripsWhatItHoldsAndMarksTheRest)
{
    ASSERT_EQ(os::ansiCodePage(), 1252u);
    EXPECT_EQ(os::toAnsi(u"Jos\u00e9 \u20ac"), std::string("Jos\xe9 \x80"));
    EXPECT_EQ(os::fromAnsi("Jos\xe9 \x80"), std::u16string(u"Jos\u00e9 \u20ac"));
    // outside the code page: one '?' per character, a surrogate pair included, and no look-alike
    // letter ("L" for "\u0141", "a" for "\u0101", "-" for the minus sign)
    EXPECT_EQ(os::toAnsi(u"a\u0141b\U0001F600c"), "a?b?c");
    EXPECT_EQ(os::toAnsi(u"\u0101\u2212"), "??");
    EXPECT_EQ(os::toAnsi(u""), "");
    EXPECT_EQ(os::fromAnsi("\x93"
                           "aspas"
                           "\x94"),
              std::u16string(u"\u201caspas\u201d"));
}

TEST(AnsiCodePage, EveryByteSurvivesTheRoundTrip)
{
    // UTF-8 text read as ANSI and written back must come out unchanged ("Á" is C3 81).
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(os::toAnsi(os::fromAnsi(all)), all);
}
