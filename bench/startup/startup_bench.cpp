// Process start to the service page's load end, and peak memory: the launcher's "novo" launch
// against a minimal Qt WebEngine program loading the same page, alternating in one run.
// The launcher first shows the service kind's box; it is answered at once through xdotool and
// the time it stood open is left out of the launcher's figure.
// Usage: startup_bench <PParvilonApp> <minimal_webengine> [rounds]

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

// Every address gets a page that reports its load end by asking for /_loaded.
class PageServer : public QObject {
public:
    PageServer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        });
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return FServer.serverPort(); }
    bool Loaded = false;

private:
    void Answer(QTcpSocket* socket)
    {
        if (socket->readAll().contains(" /_loaded "))
            Loaded = true;
        const QByteArray body = "<html><head><title>Servicos</title></head>"
                                "<body onload=\"fetch('/_loaded')\">novo</body></html>";
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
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

QStringList Xdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct Run {
    double Ms = -1;
    double DialogMs = 0;
    long PeakKb = -1;
};

Run Measure(PageServer& server, const QString& program, const QStringList& arguments, bool answersKindBox)
{
    server.Loaded = false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    bool answered = !answersKindBox;
    while (!server.Loaded && timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (!answered) {
            const QStringList box = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(process.processId())});
            if (!box.isEmpty()) {
                const qint64 shown = timer.nsecsElapsed();
                Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.first()});
                Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                run.DialogMs = (timer.nsecsElapsed() - shown) / 1e6;
                answered = true;
            }
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    if (server.Loaded)
        run.Ms = timer.nsecsElapsed() / 1e6 - run.DialogMs;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <PParvilonApp> <minimal_webengine> [rounds]\n");
        return 2;
    }
    const QString launcher = QString::fromLocal8Bit(argv[1]);
    const QString reference = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

    PageServer server;
    const QString root = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    const QStringList novo{"-servico_tipo", "novo", "-Url", root, "-IDAplicativo", "1", "-Name", "Ana",
                           "-Email", "ana@example.com", "-OrganizationCodeReference", "7", "-token", "T",
                           "-VersaoIEMinima", "0"};
    const QString page = QStringLiteral("http://") + root + QStringLiteral("/api/servicos/novo?token=T&isBrenhal=true/");
    // The reference runs in the launcher's engine mode, so the ratio is the launcher's own cost.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--single-process");

    Measure(server, reference, {page}, false);
    Measure(server, launcher, novo, true);
    std::vector<double> launcherMs, referenceMs;
    long launcherPeak = 0, referencePeak = 0;
    for (int i = 0; i < rounds; ++i) {
        const Run a = Measure(server, launcher, novo, true);
        const Run b = Measure(server, reference, {page}, false);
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
    std::printf("process start to service page loaded (kind box wait left out): launcher %.1f ms, "
                "minimal Qt WebEngine %.1f ms, ratio %.2f\n", l, r, l / r);
    std::printf("peak RSS: launcher %.1f MB, minimal Qt WebEngine %.1f MB, ratio %.2f\n", launcherPeak / 1024.0,
                referencePeak / 1024.0, double(launcherPeak) / referencePeak);
    return 0;
}
