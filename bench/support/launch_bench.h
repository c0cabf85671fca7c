#pragma once

// Process start to page loaded, and peak memory, of the launcher against the minimal Qt WebEngine
// program showing the same page: launches alternate in one run, against one local page server.

#include <QProcess>
#include <QTcpServer>

#include <functional>
#include <optional>

namespace launch_bench {

// Every address gets the same page, which reports its load end by asking for /_loaded.
class PageServer : public QObject {
public:
    PageServer(const QByteArray& title, const QByteArray& text);
    quint16 Port() const { return FServer.serverPort(); }
    bool Loaded = false;

private:
    void Answer(QTcpSocket* socket);
    QByteArray FBody;
    QTcpServer FServer;
};

// One program's launch. WhileWaiting, when set, runs on each turn of the wait for the page and
// returns the milliseconds it spent on work that is not the launch's own (answering a box); each
// launch gets a fresh copy of it.
struct Launch {
    QString Program;
    QStringList Arguments;
    std::function<double(QProcess&)> WhileWaiting;
};

// The programs and the rounds, from <PParvilonApp> <minimal_webengine> [rounds].
struct Options {
    QString Launcher;
    QString Reference;
    int Rounds = 10;
};

// Nothing, after printing the usage, when the programs are missing.
std::optional<Options> ParseArguments(int argc, char** argv, const char* name);

struct Figures {
    int Rounds = 0;
    double LauncherMs = -1, ReferenceMs = -1; // median of the rounds
    long LauncherPeakKb = 0, ReferencePeakKb = 0; // highest of the rounds
};

// A warm-up launch of each, then the rounds, the launcher first in each. Nothing when a page did
// not load (said on stderr).
std::optional<Figures> Compare(PageServer& server, const Launch& launcher, const Launch& reference, int rounds);

// The rounds, then "<what>: launcher ... ms, minimal Qt WebEngine ... ms, ratio ..." and the peaks.
void Print(const Figures& figures, const char* what);

} // namespace launch_bench
