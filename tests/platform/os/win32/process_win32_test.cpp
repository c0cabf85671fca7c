#include "os.h"
#include "process.h"
#include "test_support.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using test_support::TempDir;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the command through the OS layer in a copy of the helper that sits in folder, started
// with folder as its current folder too, and gives what the command printed.
std::string runFromCopyIn(const fs::path& folder, const std::wstring& command)
{
    const fs::path helper = folder / "launcher.exe";
    fs::copy_file(fs::path(os::executableDir()) / "os_cmdline_helper.exe", helper);
    const fs::path out = folder / "out.txt";
    SetEnvironmentVariableW(L"PARVILON_CMDLINE_OUT", out.c_str());
    SetEnvironmentVariableW(L"PARVILON_RUN_COMMAND", command.c_str());
    std::wstring line = L"\"" + helper.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi);
    SetEnvironmentVariableW(L"PARVILON_RUN_COMMAND", nullptr);
    SetEnvironmentVariableW(L"PARVILON_CMDLINE_OUT", nullptr);
    if (!started)
        return "(not started)";
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return readAll(out);
}

} // namespace

TEST(Win32CommandRunner, InterpreterComesFromTheSystemFolderNeverTheLaunchersOrTheCurrentOne)
{
    // A cmd.exe beside the launcher, which is also the current folder: a program that writes
    // its own command line, not the command's output.
    TempDir tmp("parvilon_os_fake_cmd");
    fs::copy_file(fs::path(os::executableDir()) / "os_cmdline_helper.exe", tmp.path() / "cmd.exe");
    EXPECT_EQ(runFromCopyIn(tmp.path(), L"echo from the system's cmd"), "from the system's cmd\r\n");
}

TEST(Win32CommandRunner, CommandLineOutsideTheAnsiCodePageReachesTheInterpreterUnchanged)
{
    // Only the output is narrowed: the name written by the command is the one given.
    TempDir tmp("parvilon_os_wide_cmd");
    const fs::path folder = tmp.path() / u"\u65e5\u672c \u0141\u00f3d\u017a \u20ac";
    fs::create_directories(folder);
    const os::Text target = (folder / u"\u0394.txt").u16string();
    EXPECT_EQ(os::runCommandCapturingOutput(u"echo written> " + os::quoteForCommandInterpreter(target),
                                            tmp.path().u16string()),
              u"");
    EXPECT_EQ(readAll(fs::path(target)), "written\r\n");
}

TEST(Win32CommandRunner, PercentNameInsideAQuotedPathIsExpandedWhenDefined)
{
    // cmd.exe has no escape for %NAME% inside quotes: a file named through a folder holding the
    // name of a defined variable lands in the expanded folder. Undefined names stay as written.
    TempDir tmp("parvilon_os_percent");
    SetEnvironmentVariableW(L"PARVILON_TEST_FOLDER", L"expanded");
    fs::create_directories(tmp.path() / "%PARVILON_TEST_FOLDER%");
    fs::create_directories(tmp.path() / "expanded");
    fs::create_directories(tmp.path() / "%PARVILON_UNDEFINED%");
    const os::Text work = tmp.path().u16string();
    auto echoInto = [&](const char16_t* folder) {
        const os::Text target = (tmp.path() / folder / "a.txt").u16string();
        return os::runCommandCapturingOutput(u"echo x> " + os::quoteForCommandInterpreter(target), work);
    };
    echoInto(u"%PARVILON_TEST_FOLDER%");
    echoInto(u"%PARVILON_UNDEFINED%");
    SetEnvironmentVariableW(L"PARVILON_TEST_FOLDER", nullptr);
    EXPECT_TRUE(fs::exists(tmp.path() / "expanded" / "a.txt"));
    EXPECT_FALSE(fs::exists(tmp.path() / "%PARVILON_TEST_FOLDER%" / "a.txt"));
    EXPECT_TRUE(fs::exists(tmp.path() / "%PARVILON_UNDEFINED%" / "a.txt"));
}
