#include "environment.h"
#include "os.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace {

constexpr const char* kPrintVariable = "ENVIRONMENT_TEST_PRINT";
constexpr char16_t kVariable[] = u"PARVILON_ENVIRONMENT_TEST_PATH";

void appendHex(std::string& out, unsigned value, int digits)
{
    char word[16];
    std::snprintf(word, sizeof word, "%0*X ", digits, value);
    out += word;
}

// What a child reading the variable as the libraries do sees: UTF-16 code units from the C
// runtime's wide copy on Windows, the bytes elsewhere; written as hexadecimal numbers.
std::string readAsHex(const char* name)
{
    std::string out;
#ifdef _WIN32
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    if (const wchar_t* value = _wgetenv(wide.c_str()))
        for (; *value; ++value)
            appendHex(out, static_cast<unsigned>(*value), 4);
#else
    if (const char* value = std::getenv(name))
        for (; *value; ++value)
            appendHex(out, static_cast<unsigned char>(*value), 2);
#endif
    return out;
}

// Run as the child: prints the variable named in kPrintVariable and ends before any test runs.
const bool kPrinted = [] {
    const char* name = std::getenv(kPrintVariable);
    if (!name)
        return false;
    std::fputs(readAsHex(name).c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
}();

// The value as the child should print it.
std::string expectedHex(const os::Text& value)
{
    std::string out;
#ifdef _WIN32
    for (char16_t unit : value)
        appendHex(out, unit, 4);
#else
    for (std::size_t i = 0; i < value.size(); ++i) {
        char32_t cp = value[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < value.size())
            cp = 0x10000 + ((cp - 0xD800) << 10) + (value[++i] - 0xDC00);
        if (cp < 0x80) {
            appendHex(out, cp, 2);
        } else if (cp < 0x800) {
            appendHex(out, 0xC0 | (cp >> 6), 2);
            appendHex(out, 0x80 | (cp & 0x3F), 2);
        } else if (cp < 0x10000) {
            appendHex(out, 0xE0 | (cp >> 12), 2);
            appendHex(out, 0x80 | ((cp >> 6) & 0x3F), 2);
            appendHex(out, 0x80 | (cp & 0x3F), 2);
        } else {
            appendHex(out, 0xF0 | (cp >> 18), 2);
            appendHex(out, 0x80 | ((cp >> 12) & 0x3F), 2);
            appendHex(out, 0x80 | ((cp >> 6) & 0x3F), 2);
            appendHex(out, 0x80 | (cp & 0x3F), 2);
        }
    }
#endif
    return out;
}

std::string asciiOf(const os::Text& text) { return std::string(text.begin(), text.end()); }

// This test program started again as a child through the command interpreter; it prints the
// variable as it inherited it.
std::string childReads(const os::Text& name)
{
#ifdef _WIN32
    const os::Text program = os::executableDir() + u"os_tests.exe";
    _putenv_s(kPrintVariable, asciiOf(name).c_str());
#else
    const os::Text program = os::executableDir() + u"os_tests";
    setenv(kPrintVariable, asciiOf(name).c_str(), 1);
#endif
    const os::Text out = os::runCommandCapturingOutput(os::quoteForCommandInterpreter(program), os::executableDir());
#ifdef _WIN32
    _putenv_s(kPrintVariable, "");
#else
    unsetenv(kPrintVariable);
#endif
    return asciiOf(out);
}

} // namespace

// Engine folders under user names outside the ANSI code page, and beyond the BMP, reach a child
// process whole; a second value replaces the first.
TEST(Environment, ChildProcessReadsTheValueInFull)
{
    const os::Text cases[] = {
        u"C:\\Users\\Юлия Смирнова\\Parvilon\\engine_chrome\\locales",
        u"C:\\Users\\山田太郎\\Parvilon\\engine_chrome\\QtWebEngineProcess.exe",
        u"C:\\Users\\João\\Área de Trabalho\\Parvilon\\engine_chrome",
        u"C:\\Users\\\U0001F600 \u05E9\u05DC\u05D5\u05DD\\engine_chrome\\User Data",
    };
    for (const os::Text& value : cases) {
        SCOPED_TRACE(expectedHex(value));
        ASSERT_TRUE(os::setEnvironmentVariable(kVariable, value));
        EXPECT_EQ(readAsHex(asciiOf(kVariable).c_str()), expectedHex(value));
        EXPECT_EQ(childReads(kVariable), expectedHex(value));
    }
}
