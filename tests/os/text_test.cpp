#include "os.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, RoundTripsWhatItHoldsAndMarksTheRest)
{
    EXPECT_EQ(os::toAnsi(u"Jos\u00e9 \u20ac"), std::string("Jos\xe9 \x80"));
    EXPECT_EQ(os::fromAnsi("Jos\xe9 \x80"), std::u16string(u"Jos\u00e9 \u20ac"));
    // outside the code page: one '?' per character, a surrogate pair included
    EXPECT_EQ(os::toAnsi(u"a\u0141b\U0001F600c"), "a?b?c");
}

TEST(CommandLineText, QuotesEveryArgument)
{
    const char* argv[] = {"/bin/app", "-Url", "a b", "", "S\xc3\xa3o"};
    EXPECT_EQ(os::commandLineText(5, const_cast<char**>(argv)),
              std::u16string(u"\"/bin/app\" \"-Url\" \"a b\" \"\" \"S\u00e3o\""));
}
