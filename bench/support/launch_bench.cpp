#include "launch_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace launch_bench {

namespace {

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

PageServer::PageServer(const QByteArray& title, const QByteArray& text)
    : FBody("<html><head><title>" + title + "</title></head><body onload=\"fetch('/_loaded')\">" + text
            + "</body></html>")
{
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = FServer.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
    });
    FServer.listen(QHostAddress::LocalHost, 0);
}

void PageServer::Answer(QTcpSocket* socket)
{
    if (socket->readAll().contains(" /_loaded "))
        Loaded = true;
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(FBody.size())
                  + "\r\nConnection: close\r\n\r\n" + FBody);
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

long PeakRssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Sample {
    double Ms = -1;
    long PeakKb = -1;
};

Sample Measure(PageServer& server, const Launch& launch)
{
    server.Loaded = false;
    auto whileWaiting = launch.WhileWaiting;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(launch.Program, launch.Arguments);
    double leftOutMs = 0;
    const auto arrived = [&] { return launch.Arrived ? launch.Arrived(process) : server.Loaded; };
    bool done = false;
    while (!(done = arrived()) && timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (whileWaiting)
            leftOutMs += whileWaiting(process);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, launch.Arrived ? 1 : 5);
    }
    Sample run;
    if (done)
        run.Ms = timer.nsecsElapsed() / 1e6 - leftOutMs;
    run.PeakKb = PeakRssKb(process.processId());
    process.kill();
    process.waitForFinished();
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

struct Figures {
    double LauncherMs = -1, ReferenceMs = -1; // median of the rounds
    long LauncherPeakKb = 0, ReferencePeakKb = 0; // highest of the rounds
};

std::optional<Figures> Compare(PageServer& server, const Launch& launcher, const Launch& reference, int rounds)
{
    // The reference runs in the launcher's engine mode, so the ratio is the launcher's own cost.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--single-process");
    Measure(server, reference);
    Measure(server, launcher);
    Figures figures;
    std::vector<double> launcherMs, referenceMs;
    for (int i = 0; i < rounds; ++i) {
        const Sample a = Measure(server, launcher);
        const Sample b = Measure(server, reference);
        if (a.Ms < 0 || b.Ms < 0) {
            std::fprintf(stderr, "round %d: a launch did not arrive\n", i + 1);
            return std::nullopt;
        }
        launcherMs.push_back(a.Ms);
        referenceMs.push_back(b.Ms);
        figures.LauncherPeakKb = std::max(figures.LauncherPeakKb, a.PeakKb);
        figures.ReferencePeakKb = std::max(figures.ReferencePeakKb, b.PeakKb);
    }
    figures.LauncherMs = Median(launcherMs);
    figures.ReferenceMs = Median(referenceMs);
    return figures;
}

void Print(const Figures& figures, int rounds, const Benchmark& benchmark)
{
    std::printf("rounds: %d (median of each)\n", rounds);
    std::printf("%s: launcher %.1f ms, %s %.1f ms, ratio %.2f\n", benchmark.What, figures.LauncherMs,
                benchmark.Reference, figures.ReferenceMs, figures.LauncherMs / figures.ReferenceMs);
    std::printf("peak RSS: launcher %.1f MB, %s %.1f MB, ratio %.2f\n", figures.LauncherPeakKb / 1024.0,
                benchmark.Reference, figures.ReferencePeakKb / 1024.0,
                double(figures.LauncherPeakKb) / figures.ReferencePeakKb);
}

} // namespace

QStringList MinimalWebEngineArguments(const QString& launcher, const QString& address)
{
    static QTemporaryDir profile;
    const QString engine = QDir(QFileInfo(launcher).absolutePath()).filePath(QStringLiteral("engine_chrome"));
    return {engine, profile.path(), address};
}

int Run(int argc, char** argv, const Benchmark& benchmark)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <PParvilonApp> <reference program> [rounds]\n", benchmark.Name);
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    PageServer server(benchmark.Title, benchmark.Text);
    const auto [launcher, reference] =
        benchmark.Launches(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), server.Port());
    const std::optional<Figures> figures = Compare(server, launcher, reference, rounds);
    if (!figures)
        return 1;
    Print(*figures, rounds, benchmark);
    return 0;
}

} // namespace launch_bench
