#include "os.h"

#include <gtest/gtest.h>

TEST(ProductName, FromWindowsVersionNumbers)
{
    struct Case {
        const char* what;
        os::WindowsVersion version;
        const char16_t* name;
    };
    const Case cases[] = {
        {"2000", {5, 0, 2195, true, false}, u"Windows 2000"},
        {"XP 32-bit", {5, 1, 2600, true, false}, u"Windows XP"},
        {"XP 64-bit carries 5.2", {5, 2, 3790, true, true}, u"Windows XP"},
        {"5.2 32-bit workstation is Server 2003's numbers", {5, 2, 3790, true, false}, u"Windows Server 2003"},
        {"Server 2003 x64", {5, 2, 3790, false, true}, u"Windows Server 2003"},
        {"Vista", {6, 0, 6002, true, true}, u"Windows Vista"},
        {"Server 2008", {6, 0, 6002, false, true}, u"Windows Server 2008"},
        {"7", {6, 1, 7601, true, false}, u"Windows 7"},
        {"Server 2008 R2", {6, 1, 7601, false, true}, u"Windows Server 2008 R2"},
        {"8", {6, 2, 9200, true, true}, u"Windows 8"},
        {"8.1", {6, 3, 9600, true, true}, u"Windows 8.1"},
        {"Server 2012 R2", {6, 3, 9600, false, true}, u"Windows Server 2012 R2"},
        {"10", {10, 0, 19045, true, true}, u"Windows 10"},
        {"11 shares 10.0", {10, 0, 22631, true, true}, u"Windows 11"},
        {"Server 2016", {10, 0, 14393, false, true}, u"Windows Server 2016"},
        {"Server 2019", {10, 0, 17763, false, true}, u"Windows Server 2019"},
        {"Server 2022", {10, 0, 20348, false, true}, u"Windows Server 2022"},
        {"unknown numbers", {11, 2, 1, true, true}, u"Windows 11.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(os::productNameFromVersion(c.version), std::u16string(c.name));
    }
}

TEST(ProductName, OfThisSystemIsNeverARefusedWindows)
{
    std::u16string name = os::productName();
    ASSERT_FALSE(name.empty());
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z')
            c += 0x20;
    EXPECT_EQ(name.find(u"xp"), std::u16string::npos);
    EXPECT_EQ(name.find(u"vista"), std::u16string::npos);
}
