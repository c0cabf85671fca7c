#include "os.h"
#include "process.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Run by CommandPastTheTimeLimitIsEnded as the helper that never ends: prints a line, writes its
// process id to the file named (so an id in the file means the line went out) and waits for ever.
const bool kNeverEnds = [] {
    const char* pidFile = std::getenv("PROCESS_TEST_NEVER_END");
    if (!pidFile)
        return false;
    std::fputs("started\n", stdout);
    std::fflush(stdout);
#ifdef _WIN32
    std::ofstream(pidFile) << GetCurrentProcessId();
#else
    std::ofstream(pidFile) << getpid();
#endif
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}();

// Run by ZeroByteEndsItsChunkOnly as the child: prints bytes with a zero byte and ends before
// any test runs.
const bool kPrintedZero = [] {
    if (!std::getenv("PROCESS_TEST_PRINT_ZERO"))
        return false;
    std::string bytes = std::string("ab") + '\0' + "cd" + std::string(250, 'x') + std::string(50, 'y') + "END";
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    std::exit(0);
}();

void setEnvironment(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// A fresh folder per test, removed afterwards.
class CommandRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        dir = fs::temp_directory_path() / ("process_test_" + std::to_string(stamp) + "_" + std::to_string(counter++));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    os::Text work() const { return (dir / "").u16string(); }
    os::Text run(const os::Text& line) const { return normalized(os::runCommandCapturingOutput(line, work())); }

    static void writeBytes(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // cmd.exe ends its lines with CR LF, sh with LF.
    static os::Text normalized(os::Text text)
    {
        os::Text out;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
                out.push_back(text[i]);
        return out;
    }

    fs::path dir;
};

#ifdef _WIN32
const char16_t* const kStdoutOnly = u"echo hello";
// cmd.exe keeps the blank before a redirection in what echo prints.
const char16_t* const kStderrOnly = u"echo oops 1>&2";
const char16_t* const kStderrOutput = u"oops \n";
const char16_t* const kInterleaved = u"echo one&echo two 1>&2&echo three";
const char16_t* const kInterleavedOutput = u"one\ntwo \nthree\n";
const char16_t* const kNothing = u"rem";
const char16_t* const kFailingCommand = u"echo partial&exit /b 3";
const char16_t* const kPrintFile = u"type ";
#else
const char16_t* const kStdoutOnly = u"echo hello";
const char16_t* const kStderrOnly = u"echo oops 1>&2";
const char16_t* const kStderrOutput = u"oops\n";
const char16_t* const kInterleaved = u"echo one; echo two 1>&2; echo three";
const char16_t* const kInterleavedOutput = u"one\ntwo\nthree\n";
const char16_t* const kNothing = u"true";
const char16_t* const kFailingCommand = u"echo partial; exit 3";
const char16_t* const kPrintFile = u"cat ";
#endif

} // namespace

TEST_F(CommandRunner, CapturesStandardOutput) { EXPECT_EQ(run(kStdoutOnly), u"hello\n"); }

TEST_F(CommandRunner, CapturesStandardErrorAlone) { EXPECT_EQ(run(kStderrOnly), kStderrOutput); }

TEST_F(CommandRunner, MergesBothStreamsInWriteOrder) { EXPECT_EQ(run(kInterleaved), kInterleavedOutput); }

TEST_F(CommandRunner, SilentCommandGivesEmptyText) { EXPECT_EQ(run(kNothing), u""); }

TEST_F(CommandRunner, FailingCommandStillGivesWhatItPrinted) { EXPECT_EQ(run(kFailingCommand), u"partial\n"); }

TEST_F(CommandRunner, OutputRedirectedToQuotedPathIsNotCaptured)
{
    // Blanks and the characters the interpreter treats specially that a file name may hold.
#ifdef _WIN32
    fs::path target = dir / "out dir $HOME 'q' & ^ ;(x) 100%" / "a.txt";
#else
    fs::path target = dir / "out dir $HOME 'q' & %PATH% ;(x) `id` $(id) \\" / "a.txt";
#endif
    fs::create_directories(target.parent_path());
    os::Text line = os::Text(u"echo written> ") + os::quoteForCommandInterpreter(target.u16string());
    EXPECT_EQ(run(line), u"");
    ASSERT_TRUE(fs::exists(target));
    std::string written = test_support::fileBytes(target);
    EXPECT_EQ(written.substr(0, 7), "written");
    // Nothing else was created beside it by a misread command line.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
}

TEST_F(CommandRunner, PercentNameMisdirectsARedirectionButNotThePipe)
{
    // cmd.exe expands %NAME% of a defined variable even between quotes, so a file whose path
    // holds one cannot be a redirection's target; what the command prints still comes through
    // the pipe, also with that folder as the working folder.
    const fs::path folder = dir / "launcher %PATH% x";
    fs::create_directories(folder);
    const fs::path target = folder / "a.txt";
    os::runCommandCapturingOutput(u"echo 123> " + os::quoteForCommandInterpreter(target.u16string()), work());
#ifdef _WIN32
    EXPECT_FALSE(fs::exists(target));
#else
    EXPECT_TRUE(fs::exists(target));
#endif
    EXPECT_EQ(normalized(os::runCommandCapturingOutput(u"echo 123", (folder / "").u16string())), u"123\n");
}

TEST_F(CommandRunner, ZeroByteEndsItsChunkOnly)
{
    // This test program, run again by the command, prints the bytes (cmd.exe itself cannot).
    // 255-byte chunks: the zero byte drops the rest of the first chunk, the second is kept.
    std::string self = ::testing::internal::GetArgvs().front();
    setEnvironment("PROCESS_TEST_PRINT_ZERO", "1");
    os::Text out = run(os::quoteForCommandInterpreter(fs::absolute(fs::path(self)).u16string()));
    setEnvironment("PROCESS_TEST_PRINT_ZERO", nullptr);
    EXPECT_EQ(out, u"ab" + os::Text(50, u'y') + u"END");
}

TEST_F(CommandRunner, OutputIsDecodedFromTheAnsiCodePage)
{
    writeBytes(dir / "ansi.txt", "S\xe3o Jo\xe3o \x80");
    os::Text line = os::Text(kPrintFile) + os::quoteForCommandInterpreter((dir / "ansi.txt").u16string());
    EXPECT_EQ(run(line), u"S\u00e3o Jo\u00e3o \u20ac");
}

TEST_F(CommandRunner, MissingWorkingFolderGivesEmptyText)
{
    EXPECT_EQ(os::runCommandCapturingOutput(kStdoutOnly, (dir / "missing" / "").u16string()), u"");
}

TEST_F(CommandRunner, ProgramInWorkingFolderIsFoundByBareName)
{
#ifdef _WIN32
    writeBytes(dir / "helper.bat", "@echo from the working folder %1\r\n");
    EXPECT_EQ(run(u"helper.bat arg"), u"from the working folder arg\n");
    EXPECT_EQ(run(u"helper arg"), u"from the working folder arg\n");
#else
    writeBytes(dir / "helper.exe", "#!/bin/sh\necho from the working folder \"$1\"\n");
    fs::permissions(dir / "helper.exe", fs::perms::owner_all);
    EXPECT_EQ(run(u"helper.exe arg"), u"from the working folder arg\n");
#endif
}

TEST_F(CommandRunner, CommandRunsInTheWorkingFolder)
{
#ifdef _WIN32
    EXPECT_EQ(run(u"echo x> here.txt"), u"");
#else
    EXPECT_EQ(run(u"echo x > here.txt"), u"");
#endif
    EXPECT_TRUE(fs::exists(dir / "here.txt"));
}

TEST_F(CommandRunner, ArgumentsAreNotExpandedToFileNames)
{
    // A bracketed IPv6 address stays itself even when a file matches it as a pattern.
    writeBytes(dir / "1", "");
    EXPECT_EQ(run(u"echo [fe80::1] *"), u"[fe80::1] *\n");
}

TEST(CommandQuoting, QuotedTextReachesTheProgramUnchanged)
{
    // echo prints its argument back; what the interpreter did with the quoted word shows.
#ifdef _WIN32
    // echo shows the quotes too.
    const os::Text text = u"a b & c | d > e ^ 100% ; $HOME (x) \"";
    fs::path work = fs::temp_directory_path();
    os::Text out = os::runCommandCapturingOutput(u"echo " + os::quoteForCommandInterpreter(text), work.u16string());
    EXPECT_EQ(out, u"\"a b & c | d > e ^ 100% ; $HOME (x) \"\r\n");
#else
    const os::Text text = u"a b & c | d > e $HOME `id` $(id) 'q' \"d\" \\ ; * \n x";
    os::Text out = os::runCommandCapturingOutput(u"printf %s " + os::quoteForCommandInterpreter(text), u"/");
    EXPECT_EQ(out, text);
#endif
}

namespace {

bool processEnded(long pid)
{
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    return kill(pid_t(pid), 0) != 0;
#endif
}

} // namespace

TEST_F(CommandRunner, CommandPastTheTimeLimitIsEndedWithWhatItStartedAndGivesWhatItPrinted)
{
    EXPECT_EQ(os::commandTimeLimitMs(), 60000);
    const fs::path pidFile = dir / "helper.pid";
    std::string self = ::testing::internal::GetArgvs().front();
    setEnvironment("PROCESS_TEST_NEVER_END", pidFile.string().c_str());
    // The helper runs below the interpreter, and the interpreter waits for it.
    os::Text line = u"echo before&& " + os::quoteForCommandInterpreter(fs::absolute(fs::path(self)).u16string());
    bool timedOut = false;
    os::Text out;
    long pid = 0;
    // What is checked needs the helper running when the limit passes. A machine too busy to
    // start two processes within the limit gets the same command again with a longer one.
    for (std::int64_t limitMs = 5000; pid <= 0 && limitMs <= 40000; limitMs *= 2) {
        fs::remove(pidFile);
        os::setCommandTimeLimitMsForTests(limitMs);
        out = normalized(os::runCommandCapturingOutput(line, work(), &timedOut));
        pid = 0;
        std::ifstream(pidFile) >> pid;
    }
    os::setCommandTimeLimitMsForTests(60000);
    setEnvironment("PROCESS_TEST_NEVER_END", nullptr);
    ASSERT_GT(pid, 0) << "the helper never started";
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(out, u"before\nstarted\n");
    EXPECT_TRUE(test_support::waitFor([&] { return processEnded(pid); }));

    bool again = true;
    EXPECT_EQ(normalized(os::runCommandCapturingOutput(kStdoutOnly, work(), &again)), u"hello\n");
    EXPECT_FALSE(again);
}

TEST_F(CommandRunner, HostileAddressesQuotedRunNothing)
{
    // Addresses as a page could send them, each given to a helper as one quoted argument: the
    // helper runs and nothing else does (no marker file appears).
#ifdef _WIN32
    const fs::path seen = dir / "seen.txt";
    setEnvironment("PARVILON_CMDLINE_OUT", seen.string().c_str());
    const os::Text helper = os::quoteForCommandInterpreter(os::executableDir() + u"os_cmdline_helper.exe");
    const std::vector<os::Text> addresses = {u"1.2.3.4&echo x>marker",
                                             u"1.2.3.4|echo x>marker",
                                             u"1.2.3.4^&echo x>marker",
                                             u"1.2.3.4\"&echo x>marker&\"",
                                             u"1.2.3.4\"|echo x>marker|\"",
                                             u"(echo x>marker)",
                                             u"1.2.3.4<marker",
                                             u"1.2.3.4>marker",
                                             u"1.2.3.4\necho x>marker",
                                             u"1.2.3.4\r\necho x>marker",
                                             u"1.2.3.4 && echo x>marker",
                                             u"!COMSPEC!&echo x>marker"};
#else
    const fs::path seen = dir / "seen.txt";
    writeBytes(dir / "helper.exe", "#!/bin/sh\nprintf '[%s]\\n' \"$1\"; echo $# > seen.txt\n");
    fs::permissions(dir / "helper.exe", fs::perms::owner_all);
    const os::Text helper = u"helper.exe";
    const std::vector<os::Text> addresses = {
        u"1.2.3.4;touch marker", u"1.2.3.4&&touch marker",   u"1.2.3.4|touch marker",      u"$(touch marker)",
        u"`touch marker`",       u"1.2.3.4\ntouch marker",   u"1.2.3.4'; touch marker; '", u"1.2.3.4>marker",
        u"1.2.3.4<marker",       u"${IFS}touch${IFS}marker", u"1.2.3.4&touch marker",      u"*"};
#endif
    for (const os::Text& address : addresses) {
        SCOPED_TRACE(std::string(address.begin(), address.end()));
        fs::remove(seen);
        run(helper + u" " + os::quoteForCommandInterpreter(address));
        EXPECT_FALSE(fs::exists(dir / "marker"));
        EXPECT_TRUE(fs::exists(seen)) << "the helper ran";
#ifndef _WIN32
        EXPECT_EQ(test_support::fileBytes(seen), "1\n") << "as one argument";
#endif
    }
#ifdef _WIN32
    setEnvironment("PARVILON_CMDLINE_OUT", nullptr);
#endif
}

#ifndef _WIN32
TEST_F(CommandRunner, FolderThatCannotGoFirstOnPathIsRefusedAndRunsNothing)
{
    // ":" would cut the folder in two on PATH; a relative one would be looked up from the
    // command's folder, not found there.
    for (const char* name : {"a:b", "rel"}) {
        SCOPED_TRACE(name);
        const fs::path folder = dir / name;
        fs::create_directories(folder);
        writeBytes(folder / "helper.exe", "#!/bin/sh\ntouch ran\necho ran\n");
        fs::permissions(folder / "helper.exe", fs::perms::owner_all);
        const os::Text given =
            name == std::string("rel") ? fs::relative(folder).u16string() + u"/" : (folder / "").u16string();
        EXPECT_FALSE(os::usableAsCommandFolder(given));
        EXPECT_EQ(os::runCommandCapturingOutput(u"helper.exe", given), u"");
        EXPECT_FALSE(fs::exists(folder / "ran"));
    }
    EXPECT_TRUE(os::usableAsCommandFolder(work()));
    EXPECT_FALSE(os::usableAsCommandFolder(u""));
}
#endif

TEST(Process, ProcessRunningWithNeverFindsWhatNothingRuns)
{
    EXPECT_FALSE(os::processRunningWith(u"parvilon-marca-que-nenhum-processo-tem-7f3a"));
}
