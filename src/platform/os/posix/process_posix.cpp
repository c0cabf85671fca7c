#include "os.h"
#include "child_posix.h"
#include "common/process_internal.h"
#include "environment.h"
#include "process.h"
#include "utf8_posix.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

// The environment of the child: ours, with the working folder first on PATH, so that a program
// named without a path is found there first, as cmd.exe does.
std::vector<std::string> childEnvironment(const std::string& workingDir)
{
    std::string path = "PATH=" + workingDir;
    const char* inherited = std::getenv("PATH");
    path += ':';
    path += inherited ? inherited : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> env;
    for (std::string& e : environmentForChildren())
        if (e.compare(0, 5, "PATH=") != 0)
            env.push_back(std::move(e));
    env.push_back(path);
    return env;
}

void appendChunk(Text& out, const char* buf, ssize_t n)
{
    // A zero byte ends the chunk's text; what follows it in the same chunk is dropped.
    std::size_t len = strnlen(buf, static_cast<std::size_t>(n));
    out += fromAnsi(std::string_view(buf, len));
}

} // namespace

bool usableAsCommandFolder(const Text& dir)
{
    return !dir.empty() && dir.front() == u'/' && dir.find(u':') == Text::npos;
}

Text runPlatformCommand(const Text& commandLine, const Text& workingDir, std::int64_t limitMs, bool& timedOut)
{
    if (!directoryExists(workingDir))
        return Text();
    const std::string dir = std::filesystem::path(workingDir).string();
    std::string dirForPath = dir;
    while (dirForPath.size() > 1 && dirForPath.back() == '/')
        dirForPath.pop_back();
    // The command text goes to the shell as UTF-8, the system's file name encoding.
    const std::string line = std::filesystem::path(commandLine).string();

    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<std::string> env = childEnvironment(dirForPath);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // -f: no file name expansion, as with cmd.exe, so that "[", "]", "*" and "?" in an argument
    // never turn into names of files that happen to be in the folder.
    const char* argv[] = {"/bin/sh", "-f", "-c", line.c_str(), nullptr};
    const int limit = detail::descriptorLimit();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return Text();
    pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that the time limit ends the helpers the shell started too.
        setpgid(0, 0);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        detail::keepOnlyStandardStreams(limit);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        execve("/bin/sh", const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    close(fds[1]);
    Text out;
    if (pid > 0) {
        setpgid(pid, pid); // also here: the group must exist before the limit can end it
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        char buf[256];
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{fds[0], POLLIN, 0};
            const int ready =
                left.count() > 0 ? poll(&readable, 1, int(std::min<long long>(left.count(), INT_MAX))) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                break;
            if (ready == 0) {
                timedOut = true;
                kill(-pid, SIGKILL);
                break;
            }
            ssize_t n = read(fds[0], buf, 255);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            appendChunk(out, buf, n);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }
    close(fds[0]);
    return out;
}

Text quoteForCommandInterpreter(const Text& text)
{
    // Inside single quotes sh takes every character literally; a single quote itself is closed,
    // escaped and reopened.
    Text out = u"'";
    for (char16_t c : text) {
        if (c == u'\'')
            out += u"'\\''";
        else
            out.push_back(c);
    }
    out.push_back(u'\'');
    return out;
}

bool canSeeProcesses()
{
    struct stat st { };
    return stat("/proc/self/cmdline", &st) == 0;
}

bool processRunningWith(const Text& fragment)
{
    const std::string wanted = detail::toUtf8(fragment);
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    const uid_t own = getuid();
    while (!found) {
        const dirent* entry = readdir(proc);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (!*name || std::strspn(name, "0123456789") != std::strlen(name))
            continue;
        const std::string folder = std::string("/proc/") + name;
        struct stat st { };
        if (stat(folder.c_str(), &st) != 0 || st.st_uid != own)
            continue;
        // Plain reads: a process that ends meanwhile fails them, which a stream would throw for.
        std::string line;
        const int fd = open((folder + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            line.append(buffer, std::size_t(n));
        close(fd);
        std::replace(line.begin(), line.end(), '\0', ' ');
        found = !line.empty() && line.find(wanted) != std::string::npos;
    }
    closedir(proc);
    return found;
}

} // namespace os
