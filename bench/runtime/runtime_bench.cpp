// Process start to page loaded, and peak memory: the launcher's chat launch against a minimal
// Qt WebEngine program showing the same page, in the same run, alternating.
// Usage: runtime_bench <PParvilonApp> <minimal_webengine> [rounds]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Answers every address with a page that reports its load end by requesting /_loaded.
class PageServer : public QObject {
public:
    PageServer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        });
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return FServer.serverPort(); }
    bool Loaded = false;

private:
    void Serve(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        if (request.contains(" /_loaded "))
            Loaded = true;
        const QByteArray body =
            "<html><head><title>Chat</title></head><body onload=\"fetch('/_loaded')\">chat</body></html>";
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer FServer;
};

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

struct Run {
    double Ms;
    long PeakKb;
};

Run Measure(PageServer& server, const QString& program, const QStringList& arguments)
{
    server.Loaded = false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (!server.Loaded && timer.elapsed() < 60000 && process.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const Run run{server.Loaded ? timer.nsecsElapsed() / 1e6 : -1, PeakRssKb(process.processId())};
    process.kill();
    process.waitForFinished();
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: runtime_bench <PParvilonApp> <minimal_webengine> [rounds]\n");
        return 2;
    }
    const QString launcher = QString::fromLocal8Bit(argv[1]);
    const QString reference = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

    PageServer server;
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const QStringList chatLaunch{QStringLiteral("-Url"), root, QStringLiteral("-IDAplicativo"), QStringLiteral("1"),
                                 QStringLiteral("-Name"), QStringLiteral("Ana"), QStringLiteral("-Email"),
                                 QStringLiteral("ana@example.com"), QStringLiteral("-OrganizationCodeReference"),
                                 QStringLiteral("7")};
    // Same engine mode as the launcher's, so the ratio is the launcher's own cost.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--single-process");

    std::vector<double> launcherMs, referenceMs;
    long launcherPeak = 0, referencePeak = 0;
    Measure(server, reference, {root + QStringLiteral("/warm-up")});
    Measure(server, launcher, chatLaunch);
    for (int i = 0; i < rounds; ++i) {
        const Run a = Measure(server, launcher, chatLaunch);
        const Run b = Measure(server, reference, {root + QStringLiteral("/ChatWidget/Login/1")});
        if (a.Ms < 0 || b.Ms < 0) {
            std::fprintf(stderr, "round %d: a page did not load\n", i + 1);
            return 1;
        }
        launcherMs.push_back(a.Ms);
        referenceMs.push_back(b.Ms);
        launcherPeak = std::max(launcherPeak, a.PeakKb);
        referencePeak = std::max(referencePeak, b.PeakKb);
    }
    const double l = Median(launcherMs), r = Median(referenceMs);
    std::printf("rounds: %d (median of each)\n", rounds);
    std::printf("process start to page loaded: launcher %.1f ms, minimal Qt WebEngine %.1f ms, ratio %.2f\n", l, r,
                l / r);
    std::printf("peak RSS: launcher %.1f MB, minimal Qt WebEngine %.1f MB, ratio %.2f\n", launcherPeak / 1024.0,
                referencePeak / 1024.0, double(launcherPeak) / referencePeak);
    return 0;
}
