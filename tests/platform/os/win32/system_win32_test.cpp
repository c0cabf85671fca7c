#include "os.h"
#include "test_support.h"
#include "win32_support.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::TempDir;

TEST(Win32Registry, ReadsTheInternetExplorerValues)
{
    const std::u16string key = u"Software\\Microsoft\\Internet Explorer";
    std::u16string svc = os::readMachineRegistryString(key, u"svcVersion");
    std::u16string version = os::readMachineRegistryString(key, u"Version");
    EXPECT_EQ(svc.substr(0, 3), u"11.") << "Wine registers Internet Explorer 11";
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(os::readMachineRegistryString(key, u"NoSuchValue"), u"");
    EXPECT_EQ(os::readMachineRegistryString(u"Software\\NoSuchKey\\Parvilon", u"Version"), u"");
}

TEST(Win32ProductName, ComesFromTheVersionNumbers)
{
    // Wine reports Windows 7's numbers unless told otherwise.
    EXPECT_EQ(os::productName(), u"Windows 7");
}

TEST(Win32CommandLine, IsTheTextTheProgramWasStartedWith)
{
    TempDir tmp("parvilon_os_cmdline");
    fs::path out = tmp.path() / "cmdline.txt";
    SetEnvironmentVariableW(L"PARVILON_CMDLINE_OUT", out.wstring().c_str());
    ChildProcess helper(L"os_cmdline_helper.exe",
                        L"-Url \"http://h/a b\" \"\" -Name \"S\u00e3o Jo\u00e3o\"  -x \"a\"\"b\"");
    ASSERT_TRUE(helper.started());
    ASSERT_EQ(helper.wait(), 0);
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::wstring& line = helper.commandLine();
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), int(utf8.size()), nullptr, nullptr);
    EXPECT_EQ(s.str(), utf8);
}

namespace {
void addCacheEntry(const wchar_t* address)
{
    wchar_t file[MAX_PATH] = {};
    ASSERT_TRUE(CreateUrlCacheEntryW(address, 0, L"txt", file, 0));
    std::ofstream(fs::path(file), std::ios::binary) << "cached";
    FILETIME never{};
    ASSERT_TRUE(CommitUrlCacheEntryW(address, file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr));
}

std::vector<std::u16string> cacheEntries()
{
    std::vector<std::u16string> out;
    os::forEachInternetCacheEntry([&](const std::u16string& source) { out.push_back(source); });
    return out;
}

bool contains(const std::vector<std::u16string>& list, const std::u16string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

// One test for the cache: two processes adding entries at once can lose one in Wine's index.
TEST(Win32InternetCache, EnumeratesAndDeletesEntriesAlsoWhileEnumerated)
{
    addCacheEntry(L"http://parvilon.test/cache-entry.txt");

    auto listed = [] {
        int count = 0;
        bool found = false;
        os::forEachInternetCacheEntry([&](const std::u16string& source) {
            ++count;
            found |= source == u"http://parvilon.test/cache-entry.txt";
        });
        return std::make_pair(count, found);
    };
    auto [before, found] = listed();
    EXPECT_TRUE(found);
    EXPECT_GE(before, 1);
    EXPECT_TRUE(os::deleteInternetCacheEntry(u"http://parvilon.test/cache-entry.txt"));
    EXPECT_FALSE(listed().second);
    EXPECT_FALSE(os::deleteInternetCacheEntry(u"http://parvilon.test/cache-entry.txt"));

    // Entries deleted while the cache is being enumerated.
    const std::u16string own = u"http://parvilon.test/bulk/";
    addCacheEntry(L"http://parvilon.test/bulk/a.txt");
    addCacheEntry(L"http://parvilon.test/bulk/b.txt");
    addCacheEntry(L"http://parvilon.test/bulk/c.txt");
    int visited = 0;
    os::forEachInternetCacheEntry([&](const std::u16string& source) {
        if (source.rfind(own, 0) == 0 && os::deleteInternetCacheEntry(source))
            ++visited;
    });
    EXPECT_EQ(visited, 3);
    std::vector<std::u16string> left = cacheEntries();
    EXPECT_FALSE(contains(left, u"http://parvilon.test/bulk/a.txt"));
    EXPECT_FALSE(contains(left, u"http://parvilon.test/bulk/b.txt"));
    EXPECT_FALSE(contains(left, u"http://parvilon.test/bulk/c.txt"));
}

TEST(Win32Desktop, StartProgramReportsAMissingProgram)
{
    EXPECT_FALSE(os::startProgramMinimized(u"C:\\no\\such\\program.exe"));
    std::u16string dir = os::executableDir();
    EXPECT_TRUE(os::startProgramMinimized(dir + u"os_cmdline_helper.exe"));
}

TEST(Win32Desktop, StartedProgramIsAskedForAMinimisedWindow)
{
    const fs::path dir = fs::temp_directory_path() / ("parvilon_os_minimised_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path show = dir / "show.txt";
    SetEnvironmentVariableW(L"PARVILON_CMDLINE_OUT", (dir / "cmdline.txt").c_str());
    SetEnvironmentVariableW(L"PARVILON_SHOW_OUT", show.c_str());
    EXPECT_TRUE(os::startProgramMinimized(os::executableDir() + u"os_cmdline_helper.exe"));
    SetEnvironmentVariableW(L"PARVILON_SHOW_OUT", nullptr);
    SetEnvironmentVariableW(L"PARVILON_CMDLINE_OUT", nullptr);
    ASSERT_TRUE(test_support::waitFor([&] { return fs::exists(dir / "cmdline.txt"); }));
    std::string state;
    ASSERT_TRUE(test_support::waitFor([&] {
        std::ifstream(show) >> state;
        return !state.empty();
    }));
    EXPECT_EQ(state, std::to_string(SW_MINIMIZE));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(Win32Desktop, OpenHandsAnAddressToTheDesktop)
{
    // The log's Linux path, seen from Windows through drive Z:.
    wchar_t unixLog[1024] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"PARVILON_XDG_OPEN_LOG", unixLog, 1024), 0u);
    fs::path log = std::wstring(L"Z:") + unixLog;
    fs::remove(log);
    os::openWithDesktop(u"http://127.0.0.1:9/chat?nome=Jose&a=b");
    ASSERT_TRUE(test_support::waitFor([&] { return fs::exists(log) && fs::file_size(log) > 0; }));
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "http://127.0.0.1:9/chat?nome=Jose&a=b");
}
