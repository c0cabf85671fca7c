#include "os.h"
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::waitFor;

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeScript(const fs::path& p, const std::string& body)
{
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
}

// A fake xdg-open first on PATH records the address it was asked to open.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        writeScript(FTmp.path() / "xdg-open",
                    "printf '%s' \"$1\" > \"" + (FTmp.path() / "opened.tmp").string() + "\" && mv \""
                        + (FTmp.path() / "opened.tmp").string() + "\" \"" + (FTmp.path() / "opened").string() + "\"");
        setenv("PATH", (FTmp.path().string() + ":" + FOldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", FOldPath.c_str(), 1); }

    TempDir FTmp{"parvilon_os_desktop"};
    std::string FOldPath;
};

} // namespace

TEST_F(FakeDesktop, OpenHandsTheAddressToXdgOpenUnchanged)
{
    const std::u16string address = u"http://127.0.0.1:1/chat?nome=Jos\u00e9&a=b c;$(touch x)";
    os::openWithDesktop(address);
    fs::path opened = FTmp.path() / "opened";
    ASSERT_TRUE(waitFor([&] { return fs::exists(opened); }));
    EXPECT_EQ(readAll(opened), "http://127.0.0.1:1/chat?nome=Jos\xc3\xa9&a=b c;$(touch x)");
    EXPECT_FALSE(fs::exists(fs::current_path() / "x")) << "the address is one argument, never shell text";
}

TEST_F(FakeDesktop, OpenWithoutXdgOpenDoesNothing)
{
    setenv("PATH", FTmp.path().c_str(), 1);
    fs::remove(FTmp.path() / "xdg-open");
    os::openWithDesktop(u"http://example.invalid/");
    EXPECT_FALSE(fs::exists(FTmp.path() / "opened"));
}

TEST(StartProgram, StartsDetachedAndReportsWhatCouldNotStart)
{
    TempDir tmp("parvilon_os_start");
    fs::path marker = tmp.path() / "ran";
    fs::path program = tmp.path() / "prog \u00e9.sh";
    writeScript(program, "touch \"" + marker.string() + "\"");
    EXPECT_TRUE(os::startProgramMinimized(program.u16string()));
    EXPECT_TRUE(waitFor([&] { return fs::exists(marker); }));

    EXPECT_FALSE(os::startProgramMinimized((tmp.path() / "missing").u16string()));
    fs::path notExecutable = tmp.path() / "plain.txt";
    std::ofstream(notExecutable) << "text";
    EXPECT_FALSE(os::startProgramMinimized(notExecutable.u16string()));
    fs::path badInterpreter = tmp.path() / "bad.sh";
    std::ofstream(badInterpreter) << "#!/nonexistent/interpreter\n";
    fs::permissions(badInterpreter, fs::perms::owner_all);
    EXPECT_FALSE(os::startProgramMinimized(badInterpreter.u16string()));
}

TEST(NoRegistryNoCache, ReadNothingAndDeleteNothing)
{
    EXPECT_EQ(os::readMachineRegistryString(u"Software\\Microsoft\\Internet Explorer", u"svcVersion"), u"");
    int visited = 0;
    os::forEachInternetCacheEntry([&](const std::u16string&) { ++visited; });
    EXPECT_EQ(visited, 0);
    EXPECT_FALSE(os::deleteInternetCacheEntry(u"http://example.invalid/"));
}

TEST(CommandLineText, OfAnotherProgramStartedWithArguments)
{
    TempDir tmp("parvilon_os_cmdline");
    fs::path out = tmp.path() / "cmdline.txt";
    const std::u16string dir = os::executableDir();
    const std::string helper = std::string(dir.begin(), dir.end()) + "os_cmdline_helper";
    std::vector<std::string> args{helper, "-Url", "http://h/a b", "", "-Name", "S\xc3\xa3o Jo\xc3\xa3o"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("PARVILON_CMDLINE_OUT", out.c_str(), 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readAll(out), "\"" + helper + "\" \"-Url\" \"http://h/a b\" \"\" \"-Name\" \"S\xc3\xa3o Jo\xc3\xa3o\"");
}
