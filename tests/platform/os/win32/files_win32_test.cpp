#include "os.h"
#include "common/files_internal.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The folder that linked-trees.sh laid out beside the tests.
fs::path linkedTrees() { return fs::path(os::executableDir()) / "linked-trees"; }

} // namespace

TEST(Win32Files, TrailingSeparatorsGoTheDriveRootStays)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c :
         {Case{"C:\\Temp\\screenshots\\", "C:\\Temp\\screenshots"},
          Case{"C:\\Temp\\screenshots\\/", "C:\\Temp\\screenshots"},
          Case{"C:/Temp/screenshots/", "C:/Temp/screenshots"}, Case{"C:\\Temp\\screenshots", "C:\\Temp\\screenshots"},
          Case{"C:\\", "C:\\"}, Case{"C:\\\\", "C:\\"}, Case{"", ""}}) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path;
        const std::string expected = c.expected;
        EXPECT_EQ(os::withoutTrailingSeparators(os::Text(path.begin(), path.end())),
                  os::Text(expected.begin(), expected.end()));
    }
}

TEST(Win32Files, DeleteTreeRemovesReparsePointsNeverWhatTheyPointTo)
{
    const fs::path dir = linkedTrees();
    struct Case {
        const char* name;
        const char* link; // below the case's folder
        bool trailingSeparator;
    };
    for (const Case& c : {Case{"tree", "screenshots", false}, Case{"tree-sep", "screenshots", true},
                          Case{"inside", "screenshots\\link", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path root = dir / c.name;
        const DWORD linkAttributes = GetFileAttributesW((root / c.link).c_str());
        ASSERT_NE(linkAttributes, INVALID_FILE_ATTRIBUTES);
        ASSERT_TRUE(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        ASSERT_TRUE(fs::exists(root / c.link / "kept.txt"));

        os::Text named = (root / "screenshots").u16string();
        if (c.trailingSeparator)
            named += u'\\';
        os::deleteTreeSilently(named);
        // Windows removes the link itself. Wine cannot remove a host link to a folder that holds
        // files by any call (it reports the folder not empty), so there the link may stay, but as
        // a link: the shell's deletion, handed the link, empties and removes what it points to.
        // A tree with a link left inside stays as it is.
        const DWORD after = GetFileAttributesW((root / c.link).c_str());
        EXPECT_TRUE(after == INVALID_FILE_ATTRIBUTES || (after & FILE_ATTRIBUTE_REPARSE_POINT));
        if (after == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetFileAttributesW((root / "screenshots").c_str()), INVALID_FILE_ATTRIBUTES);
        }
        EXPECT_TRUE(fs::exists(root / "target" / "kept.txt"));
        EXPECT_TRUE(fs::exists(root / "target" / "inner" / "kept2.txt"));
    }
}

TEST(Win32Files, DeleteTreeTakesTheDoubledSeparatorAfterTheProgramFolder)
{
    // The working folders are made as the program's folder, one more separator and the relative
    // path, so the shell is handed a path with two separators in a row.
    const fs::path base = fs::temp_directory_path() / ("parvilon_os_doubled_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(base / "temp" / "Parvilon_screenshots" / "sub");
    std::ofstream(base / "temp" / "Parvilon_screenshots" / "sub" / "ScreenShot_1.jpg") << "jpg";
    const os::Text doubled = base.u16string() + u"\\\\temp\\Parvilon_screenshots\\";
    os::deleteTreeSilently(doubled);
    EXPECT_FALSE(fs::exists(base / "temp" / "Parvilon_screenshots"));
    EXPECT_TRUE(fs::is_directory(base / "temp"));
    std::error_code ec;
    fs::remove_all(base, ec);
}

TEST(Win32Files, FileOpenForWritingElsewhereCannotBeRead)
{
    const fs::path path =
        fs::temp_directory_path() / ("parvilon_os_shared_" + std::to_string(GetCurrentProcessId()) + ".txt");
    std::ofstream(path) << "half";
    std::string read;
    os::Text error;
    struct Holder {
        const char* name;
        DWORD access;
        bool readable;
    };
    for (const Holder& h : {Holder{"a writer", GENERIC_WRITE, false}, Holder{"another reader", GENERIC_READ, true}}) {
        SCOPED_TRACE(h.name);
        HANDLE held = CreateFileW(path.c_str(), h.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        error.clear();
        EXPECT_EQ(os::readFileDenyingWriters(path.u16string(), read, error), h.readable);
        EXPECT_EQ(read, h.readable ? "half" : "");
        EXPECT_EQ(error.empty(), h.readable);
        CloseHandle(held);
    }
    EXPECT_TRUE(os::readFileDenyingWriters(path.u16string(), read, error));
    EXPECT_EQ(read, "half");
    fs::remove(path);
}

TEST(Win32Files, FileStreamedDenyingWritersKeepsWritersOut)
{
    const fs::path path =
        fs::temp_directory_path() / ("parvilon_os_stream_" + std::to_string(GetCurrentProcessId()) + ".txt");
    std::ofstream(path) << "whole";
    {
        os::FileDenyingWriters file(path.u16string());
        ASSERT_TRUE(file.isOpen());
        // While it is open nobody can write it, however generous the writer's own sharing...
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        // ...while another reader still can read it.
        HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
        char buffer[16];
        EXPECT_EQ(file.size(), 5);
        ASSERT_EQ(file.read(buffer, sizeof buffer), 5);
        EXPECT_EQ(std::string(buffer, 5), "whole");
        EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    }
    // A file another process is writing cannot be opened, and the system says why.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    {
        os::FileDenyingWriters file(path.u16string());
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(file.error().empty());
    }
    CloseHandle(writer);
    fs::remove(path);
}
