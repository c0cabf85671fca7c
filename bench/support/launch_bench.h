#pragma once

// Process start to page loaded (or to another arrival), and peak memory, of the launcher against a
// minimal Qt program doing the same: launches alternate in one run, against one local page server
// whose page reports its load end. A benchmark's main() is one call to Run().

#include <QProcess>

#include <functional>
#include <utility>

namespace launch_bench {

// One program's launch. WhileWaiting, when set, runs on each turn of the wait for the page and
// returns the milliseconds it spent on work that is not the launch's own (answering a box); each
// launch gets a fresh copy of it. Arrived, when set, ends the launch instead of the page's load end.
struct Launch {
    QString Program = {};
    QStringList Arguments = {};
    std::function<double(QProcess&)> WhileWaiting = {};
    std::function<bool(QProcess&)> Arrived = {};
};

// The minimal Qt WebEngine program's arguments for showing the address on the launcher's engine
// settings: the launcher's engine folder and a profile folder of its own, kept for the whole run.
QStringList MinimalWebEngineArguments(const QString& launcher, const QString& address);

struct Benchmark {
    const char* Name; // for the usage line
    QByteArray Title; // of the page served
    QByteArray Text; // in the page's body
    const char* What; // the timed figure's label
    // The launcher's launch and the reference's, given the two programs and the page server's port.
    std::function<std::pair<Launch, Launch>(const QString& launcher, const QString& reference, quint16 port)> Launches;
    const char* Reference = "minimal Qt WebEngine";
};

// With <PParvilonApp> <reference program> [rounds, default 10]: a warm-up launch of each, then the
// rounds, the launcher first in each; prints the median times, the peaks and their ratios.
// Returns main()'s exit code: 2 for missing arguments, 1 when a page did not load.
int Run(int argc, char** argv, const Benchmark& benchmark);

} // namespace launch_bench
