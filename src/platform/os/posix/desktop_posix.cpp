#include "os.h"
#include "child_posix.h"
#include "environment.h"
#include "utf8_posix.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// Starts program with args in a process of its own session that nobody waits for (the
// intermediate child exits at once, so no zombie stays behind). Its standard streams go to
// /dev/null so that it holds no pipe of ours open. True when the program really started.
bool startDetached(const std::string& program, const std::string& arg)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (!arg.empty())
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = environmentForChildren();
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const int limit = detail::descriptorLimit();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have other threads.
        close(report[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild > 0 ? 0 : 1);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // The report pipe closes itself at exec; everything else goes now.
        detail::keepOnlyStandardStreams(limit, report[1]);
        execve(argv[0], argv.data(), envp.data());
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    waitpid(child, &status, 0);
    int err = 0;
    ssize_t got;
    do
        got = read(report[0], &err, sizeof err);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void openWithDesktop(const Text& address)
{
    std::string opener = findOnPath("xdg-open");
    if (!opener.empty() && !address.empty())
        startDetached(opener, detail::toUtf8(address));
}

bool startProgramMinimized(const Text& programPath)
{
    std::string program = detail::toUtf8(programPath);
    if (program.empty() || access(program.c_str(), X_OK) != 0)
        return false;
    return startDetached(program, std::string());
}

} // namespace os
