#include "environment.h"
#include "os.h"
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::waitFor;

namespace {

// Descriptors the test holds without close-on-exec, as a library of the launcher might.
class LeakyDescriptors : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFile = open("/dev/null", O_RDONLY);
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(FFile, 3);
        ASSERT_GE(FSocket, 3);
    }
    void TearDown() override
    {
        close(FFile);
        close(FSocket);
    }

    // The descriptor numbers in an `ls -l /proc/PID/fd` listing, leaving out those that point
    // at `ignored` (the file a shell reads its script from).
    static std::set<std::string> Numbers(const std::string& listing, const std::string& ignored = {})
    {
        std::set<std::string> numbers;
        std::istringstream lines(listing);
        std::string line;
        while (std::getline(lines, line)) {
            const auto arrow = line.find(" -> ");
            if (arrow == std::string::npos)
                continue;
            if (!ignored.empty() && line.substr(arrow + 4) == ignored)
                continue;
            const auto start = line.rfind(' ', arrow - 1);
            numbers.insert(line.substr(start + 1, arrow - start - 1));
        }
        return numbers;
    }

    TempDir FTmp{"parvilon_os_descriptors"};
    int FFile = -1;
    int FSocket = -1;
};

const std::set<std::string> kStandardStreams{"0", "1", "2"};

} // namespace

TEST_F(LeakyDescriptors, CommandHoldsOnlyItsStandardStreams)
{
    const os::Text work = (FTmp.path() / "").u16string();
    const os::Text listing = os::runCommandCapturingOutput(u"ls -l /proc/$$/fd", work);
    std::string bytes(listing.begin(), listing.end());
    EXPECT_EQ(Numbers(bytes), kStandardStreams) << bytes;
}

TEST_F(LeakyDescriptors, StartedProgramHoldsOnlyItsStandardStreams)
{
    const fs::path script = FTmp.path() / "lists-its-descriptors";
    const fs::path out = FTmp.path() / "listing";
    // exec: a redirection of one command would leave the shell a saved copy of its output.
    std::ofstream(script) << "#!/bin/sh\nexec > '" << out.string() << ".tmp'\nls -l /proc/$$/fd\nexec > /dev/null\nmv '"
                          << out.string() << ".tmp' '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(os::startProgramMinimized(script.u16string()));
    ASSERT_TRUE(waitFor([&] { return fs::exists(out); }));
    std::ifstream in(out);
    std::stringstream listing;
    listing << in.rdbuf();
    EXPECT_EQ(Numbers(listing.str(), script.string()), kStandardStreams) << listing.str();
}

// In a process of its own: the change is for the rest of that process's life.
TEST(UserFolders, StayThisProcessesWhileStartedProgramsGetTheirOwn)
{
    TempDir tmp{"parvilon_os_user_folders"};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", "/home/maria/.config", 1);
        unsetenv("XDG_CACHE_HOME");
        setenv("XDG_DATA_HOME", "", 1);
        os::keepUserFoldersIn(u"/app/c", u"/app/k", u"/app/d");
        const bool mine = std::string(std::getenv("XDG_CONFIG_HOME")) == "/app/c"
            && std::string(std::getenv("XDG_CACHE_HOME")) == "/app/k"
            && std::string(std::getenv("XDG_DATA_HOME")) == "/app/d";
        const os::Text seen = os::runCommandCapturingOutput(
            u"printf '%s|%s|%s' \"$XDG_CONFIG_HOME\" \"${XDG_CACHE_HOME-unset}\" \"${XDG_DATA_HOME-unset}\"",
            (tmp.path() / "").u16string());
        _exit(mine && seen == u"/home/maria/.config|unset|" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PosixProcess, ProcessRunningWithFindsItsCommandLine)
{
    ASSERT_TRUE(os::canSeeProcesses());
    const std::string marca = "parvilon-marca-" + std::to_string(getpid());
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // The mark as the program's own name: sleep takes no further argument.
        execlp("sleep", marca.c_str(), "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::u16string procurada = std::u16string(marca.begin(), marca.end()) + u" 30";
    EXPECT_TRUE(test_support::waitFor([&] { return os::processRunningWith(procurada); }));
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    EXPECT_FALSE(os::processRunningWith(procurada));
    EXPECT_FALSE(os::processRunningWith(u"parvilon-nada-" + std::u16string(marca.begin(), marca.end())));
}
