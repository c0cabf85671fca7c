// Chat launch: process start to the chat page's first load end, the launcher's chat launch
// against the minimal Qt WebEngine program loading the same page, alternating in one run.
// Usage: chat_launch_bench <PParvilonApp> <minimal_webengine> [rounds]

#include <QCoreApplication>
#include <QElapsedTimer>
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
        const QByteArray body = "<html><head><title>Chat</title></head>"
                                "<body onload=\"fetch('/_loaded')\">chat</body></html>";
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer FServer;
};

double Measure(PageServer& server, const QString& program, const QStringList& arguments)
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
    const double ms = server.Loaded ? timer.nsecsElapsed() / 1e6 : -1;
    process.kill();
    process.waitForFinished();
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: chat_launch_bench <PParvilonApp> <minimal_webengine> [rounds]\n");
        return 2;
    }
    const QString launcher = QString::fromLocal8Bit(argv[1]);
    const QString reference = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

    PageServer server;
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const QStringList chat{"-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email", "ana@example.com",
                           "-OrganizationCodeReference", "7"};
    const QString page = root + QStringLiteral("/ChatWidget/Login/1?Name=Ana&Email=ana@example.com"
                                               "&OrganizationCodeReference=7&StayConnected=false"
                                               "&EmptySubject=false&StartChat=false");
    // The reference runs in the launcher's engine mode, so the ratio is the launcher's own cost.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--single-process");

    Measure(server, reference, {page});
    Measure(server, launcher, chat);
    std::vector<double> launcherMs, referenceMs;
    for (int i = 0; i < rounds; ++i) {
        launcherMs.push_back(Measure(server, launcher, chat));
        referenceMs.push_back(Measure(server, reference, {page}));
        if (launcherMs.back() < 0 || referenceMs.back() < 0) {
            std::fprintf(stderr, "round %d: a page did not load\n", i + 1);
            return 1;
        }
    }
    const double l = Median(launcherMs), r = Median(referenceMs);
    std::printf("rounds: %d (median of each)\n", rounds);
    std::printf("process start to chat page's first load end: launcher %.1f ms, minimal Qt WebEngine %.1f ms, "
                "ratio %.2f\n", l, r, l / r);
    return 0;
}
