#include "os.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace os {

namespace {

std::atomic<int> firstRequest{0};
int wakeRead = -1;
int wakeWrite = -1;
pid_t owner = 0;

void noteRequest(int signal)
{
    // A child between fork and exec still runs this handler: only the launcher itself counts.
    if (getpid() != owner)
        return;
    const int saved = errno;
    int none = 0;
    firstRequest.compare_exchange_strong(none, signal);
    const char byte = static_cast<char>(signal);
    ssize_t ignored = write(wakeWrite, &byte, 1);
    (void)ignored;
    errno = saved;
}

} // namespace

int watchTerminationRequests()
{
    if (wakeRead >= 0)
        return wakeRead;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    owner = getpid();
    struct sigaction action { };
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return wakeRead;
}

void drainTerminationRequests()
{
    if (wakeRead < 0)
        return;
    char buf[64];
    while (read(wakeRead, buf, sizeof buf) > 0) { }
}

int terminationRequest() { return firstRequest.load(); }

} // namespace os
