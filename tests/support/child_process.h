#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace test_support {

// A program the test starts ends with the test however the test ends: a crash or CTest's kill
// at its time limit runs no destructor, and a service or launcher left behind would outlive it.
inline void EndWithTheTest(QProcess& process)
{
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test)
            _exit(127);
    });
}

} // namespace test_support
