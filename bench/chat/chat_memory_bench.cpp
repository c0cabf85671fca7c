// Memory over a long chat: the launcher against the development chat service and its page, the
// attendant asking for one screenshot after another; the launcher's resident memory is printed
// every 20 screenshots. The page shows each screenshot as the service's small thumbnail, so what
// grows here is the launcher's own share (and the page's list of messages).
// Usage: chat_memory_bench <PParvilonApp> <parvilon_devserver> [screenshots, default 200]

#include "devserver_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kPrazoMs = 60000;

long RssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Waits until `start` begins `times` lines of the service's event log.
bool WaitForEvents(const test_support::DevServer& server, const QString& start, int times)
{
    return QTest::qWaitFor([&] { return server.EventsStarting(start).size() >= times; }, kPrazoMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: chat_memory_bench <PParvilonApp> <parvilon_devserver> [screenshots]\n");
        return 2;
    }
    const int total = argc > 3 ? std::atoi(argv[3]) : 200;

    test_support::DevServer server(QString::fromLocal8Bit(argv[2]));
    if (!server.Start()) {
        std::fprintf(stderr, "the development service did not start\n");
        return 1;
    }
    const QString base = server.Url();

    const QString chat = QStringLiteral("/ChatWidget/Login/bench?Name=Ana&Email=ana@example.com"
                                        "&OrganizationCodeReference=7&StayConnected=false&EmptySubject=false"
                                        "&StartChat=false");
    QProcess launcher;
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    launcher.start(QString::fromLocal8Bit(argv[1]),
                   {QStringLiteral("-Url"), base, QStringLiteral("-IDAplicativo"), QStringLiteral("bench"),
                    QStringLiteral("-Name"), QStringLiteral("Ana"), QStringLiteral("-Email"),
                    QStringLiteral("ana@example.com"), QStringLiteral("-OrganizationCodeReference"),
                    QStringLiteral("7")});
    // The page's live stream is open: the attendant's requests reach it.
    if (!launcher.waitForStarted(kPrazoMs) || !WaitForEvents(server, QStringLiteral("chat-connected "), 1)) {
        std::fprintf(stderr, "the chat page did not open\n");
        return 1;
    }
    const long inicio = RssKb(launcher.processId());
    std::printf("%-28s %8s %14s\n", "screenshots shown", "RSS MB", "since start MB");
    std::printf("%-28d %8.1f %14.1f\n", 0, inicio / 1024.0, 0.0);
    for (int i = 1; i <= total; ++i) {
        server.SendAsAttendant(chat, {{QStringLiteral("action"), QStringLiteral("screenshot")}});
        // The page has shown it once the launcher has handed it the upload's answer.
        if (!WaitForEvents(server, QStringLiteral("page-call uploadFile("), i)) {
            std::fprintf(stderr, "screenshot %d did not arrive\n", i);
            return 1;
        }
        if (i % 20 == 0) {
            const long agora = RssKb(launcher.processId());
            std::printf("%-28d %8.1f %14.1f\n", i, agora / 1024.0, (agora - inicio) / 1024.0);
            std::fflush(stdout);
        }
    }
    launcher.terminate();
    launcher.waitForFinished(kPrazoMs);
    return 0;
}
