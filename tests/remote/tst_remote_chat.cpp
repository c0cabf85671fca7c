// Remote assistance from the real chat window, with real Chromium, against the development chat
// service: the page's connect and disconnect requests reach the helper programs (fake ones that
// record how they ran, and a real x11vnc serving this display to a real listening viewer), and
// what the page is told shows in the service's record of page calls.

#include "devserver_fixture.h"
#include "../chat/chat_fixture.h"
#include "child_process.h"
#include "free_port.h"
#include "loopback_listener.h"
#include "nAssistenciaRemota_U.h"
#include "nEncerramento_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "nTextoOs_U.h"
#include "process.h"
#include "remote_fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QApplication>

#include <signal.h>
#include <sys/socket.h>
#include <atomic>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace chat_test;
using remote_test::FakeHelper;
using remote_test::kX11vncConnect;
using remote_test::ScopedPath;
using remote_test::X11vncCall;
using test_support::DevServer;

namespace {

const QString kNotify =
    QStringLiteral("page-call notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false)");
const QString kTold = QStringLiteral("page-call sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")");
const QString kRefused =
    QStringLiteral("page-call sendInteractionToAttendant(\"O cliente recusou o acesso remoto.\")");
// The same as the command line has it, the log's path quoted.
QString X11vncCommandLine(const QString& AHost)
{
    const QString log = remote_test::launcherDir() + QStringLiteral("logx11vnc.txt");
    return kX11vncConnect + AHost + QStringLiteral(" -o ")
        + nTextoOs::DeOs(os::quoteForCommandInterpreter(nTextoOs::ParaOs(log)));
}

// The processes whose command line holds the text, by their ids.
QList<pid_t> ProcessesWith(const QByteArray& AText)
{
    QList<pid_t> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QByteArray line = remote_test::readAll(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (line.replace('\0', ' ').contains(AText))
            pids << pid;
    }
    return pids;
}

// How often a widget was shown: the bar of a fake server, which ends at once, shows only briefly.
class ShowCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show)
            ++Count;
        return false;
    }
};

// Gives the consent to remote access and closes every other box with its OK, noting the text
// of each box shown, so that a start judged failed is still told to the attendant and a
// failure can say which boxes came.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == u"&Permitir") {
                    b->click();
                    return;
                }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
        });
        FTimer.start(10);
    }
    void Stop() { FTimer.stop(); }

    QStringList Texts;

private:
    QTimer FTimer;
};

} // namespace

class TestRemoteChat : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> FService;
    std::unique_ptr<ChatWindow> FChat;
    std::unique_ptr<FakeHelper> FReal, FTight;
    // PATH without any installed program, so that only the fakes are found.
    QTemporaryDir FEmptyFolder;
    std::unique_ptr<ScopedPath> FNoPrograms;
    QTemporaryDir FAnyDesk;
    QProcess FAnyDeskWindow;

    QWidget* RemoteBar() const { return FChat->Window->findChild<QWidget*>(QStringLiteral("barraAcessoRemoto")); }
    std::unique_ptr<ShowCounter> FBarShows;
    QStringList PageCalls() const
    {
        // Without the marker's own call.
        return FService->EventsStarting(QStringLiteral("page-call "))
            .filter(QRegularExpression(QStringLiteral("^page-call (?!buildRemoteButton)")));
    }
    // Notifications are handled one at a time: once the marker's page call shows, the ones sent
    // before it are done.
    void WaitForEarlierNotifications()
    {
        FChat->Notify(QStringLiteral("OnOpenCall"));
        QVERIFY(FService->WaitForEventStarting(QStringLiteral("page-call buildRemoteButton"), kTimeoutMs));
    }
    void FakeAnyDesk(const QByteArray& AAddress, bool AWithWindow)
    {
        const QString exe = FAnyDesk.filePath(QStringLiteral("anydesk"));
        QByteArray script = "#!/bin/sh\n[ \"$1\" = --get-id ] && { printf '%s' '" + AAddress + "'; exit 0; }\nexit 0\n";
        QVERIFY(remote_test::writeProgram(exe, script));
        QVERIFY(remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathanydesk.txt"),
                                      FAnyDesk.path().toUtf8() + "/\r\n"));
        if (AWithWindow) {
            FAnyDeskWindow.start(QStringLiteral(FAKE_ANYDESK_WINDOW), {QStringLiteral("0")});
            QTRY_VERIFY_WITH_TIMEOUT(os::findWindowByTitle(u"AnyDesk") != 0, 30000);
        }
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        StartRuntime();
    }
    void init()
    {
        // Both kinds run x11vnc here: each finds its own fake through its cache file.
        FReal = std::make_unique<FakeHelper>(QStringLiteral("x11vnc"));
        FTight = std::make_unique<FakeHelper>(QStringLiteral("x11vnc"));
        QVERIFY(FReal->ok() && FTight->ok());
        QVERIFY(remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"),
                                      FReal->folder().toUtf8() + "\r\n"));
        QVERIFY(remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathtightvnc.txt"),
                                      FTight->folder().toUtf8() + "\r\n"));
        FService = std::make_unique<DevServer>();
        QVERIFY(FService->Start());
        FChat = std::make_unique<ChatWindow>(FService->Url());
        QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
        QVERIFY(FService->WaitForEventStarting(QStringLiteral("page-load"), kTimeoutMs));
        QVERIFY(FService->ClearEvents());
        FBarShows = std::make_unique<ShowCounter>();
        RemoteBar()->installEventFilter(FBarShows.get());
        FNoPrograms = std::make_unique<ScopedPath>(FEmptyFolder.path(), ScopedPath::Only);
    }
    void cleanup()
    {
        FNoPrograms.reset();
        FChat.reset();
        FService.reset();
        FAnyDeskWindow.kill();
        FAnyDeskWindow.waitForFinished();
        FReal.reset();
        FTight.reset();
        for (const char* f :
             {"pathvnc.txt", "pathtightvnc.txt", "pathanydesk.txt", "logvnc.txt", "loganydesk.txt", "logx11vnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
    }

    // The installed x11vnc with no viewer at the address: it gives up on its reverse connection
    // after the command has ended, and that is what the user and the attendant hear.
    void realVncServerThatDidNotStart_data()
    {
        QTest::addColumn<QString>("kind");
        // What is at the address: nothing, a web server that answers once and then goes, or a
        // program that takes the connection and never says a word.
        QTest::addColumn<QString>("peer");
        QTest::newRow("kind real") << "real"
                                   << "nothing";
        QTest::newRow("kind tight") << "tight"
                                    << "nothing";
        QTest::newRow("two fields") << ""
                                    << "nothing";
        QTest::newRow("kind real, a web server at the address") << "real"
                                                                << "web server";
        QTest::newRow("kind real, a silent program at the address") << "real"
                                                                    << "silent";
    }
    // First of the cases: no other case's answerer still waits for a box here.
    void realVncServerThatDidNotStart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, peer);
        FNoPrograms.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
        // The chat waits for a greeting up to the commands' time limit: a shorter one here.
        if (peer == u"silent")
            os::setCommandTimeLimitMsForTests(15000);
        auto restoreLimit = qScopeGuard([] { os::setCommandTimeLimitMsForTests(60000); });
        QString port = QString::number(test_support::FreePort());
        // On its own thread: the chat's thread waits for the server meanwhile.
        std::optional<test_support::LoopbackListener> listener;
        std::atomic<int> connection{-1};
        std::thread answerOnce;
        auto stopListening = qScopeGuard([&] {
            if (listener)
                ::shutdown(listener->Fd(), SHUT_RDWR);
            if (connection >= 0)
                ::shutdown(connection, SHUT_RDWR);
            if (answerOnce.joinable())
                answerOnce.join();
            if (connection >= 0)
                ::close(connection);
        });
        if (peer != u"nothing") {
            listener.emplace(1);
            QVERIFY(listener->Listening());
            port = QString::number(listener->Port());
            answerOnce = std::thread([&, web = peer == u"web server"] {
                connection = ::accept(listener->Fd(), nullptr, nullptr);
                if (connection < 0)
                    return;
                if (web) {
                    // Gone after its answer: the server's second try is refused.
                    ::shutdown(listener->Fd(), SHUT_RDWR);
                    const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
                    (void)!::write(connection, answer, sizeof answer - 1);
                    return;
                }
                char rest[256];
                while (::recv(connection, rest, sizeof rest, 0) > 0) { }
            });
        }
        const BoxAnswerer boxes;

        QString notification = QStringLiteral("ConnectRemoteAttendantListening|127.0.0.1:%1").arg(port);
        if (!kind.isEmpty())
            notification += u'|' + kind;
        FChat->Notify(notification);
        const QString told = QStringLiteral("page-call sendInteractionToAttendant(\"%1\")")
                                 .arg(TnParvilonVNC::CServidorNaoIniciadoAtendente);
        QVERIFY2(FService->WaitForEventStarting(told, os::commandTimeLimitMs() + kTimeoutMs),
                 qPrintable(PageCalls().join(u'|')));
        WaitForEarlierNotifications();
        QStringList others = boxes.Texts;
        others.removeAll(TnAssistenciaRemota::CPerguntaAcessoRemoto);
        QCOMPARE(others, QStringList{TnParvilonVNC::CServidorNaoIniciadoUsuario});
        // Only the failure: no "trying to connect" for a server that is not there.
        QCOMPARE(PageCalls(), QStringList{told});
        QVERIFY(!RemoteBar()->isVisible());
        QCOMPARE(FChat->Window->TipoServidorRemoto(), QString());
        // A server still waiting for a greeting is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith("-connect_or_exit 127.0.0.1:" + port.toUtf8()).isEmpty(), kTimeoutMs);
        if (kind != u"tight" && peer != u"silent") {
            const QString text =
                QString::fromLocal8Bit(remote_test::readAll(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
            // A web server's answer is taken for a browser's or for a viewer's first words: it
            // is neither.
            const QString reason = peer == u"web server"
                ? QStringLiteral("webSocketsHandshake: invalid client header|not a valid RFB client: HTTP/1.1 400")
                : QStringLiteral("reverse_connect: 127.0.0.1:%1 failed").arg(port);
            QVERIFY2(text.contains(QRegularExpression(reason)), qPrintable(text));
        }
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"));
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathtightvnc.txt"));
    }

    // The installed x11vnc and a viewer that greets only once the server has logged that it did
    // not hear from it in its first moments, as a viewer on a busy machine does: a real start.
    void realVncServerWithAViewerThatGreetsLate()
    {
        FNoPrograms.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
        test_support::LoopbackListener listener(1);
        QVERIFY(listener.Listening());
        const QString port = QString::number(listener.Port());
        const QString serverLog = remote_test::launcherDir() + QStringLiteral("logx11vnc.txt");
        std::atomic<int> connection{-1};
        std::atomic<bool> greeted{false};
        // On its own thread: the chat's thread waits for the server meanwhile.
        std::thread viewer([&, fd = listener.Fd()] {
            connection = ::accept(fd, nullptr, nullptr);
            if (connection < 0)
                return;
            char version[12];
            if (::recv(connection, version, sizeof version, MSG_WAITALL) != sizeof version)
                return;
            // Until the server has logged that it stopped waiting for the greeting.
            const QDeadlineTimer deadline(os::commandTimeLimitMs());
            while (!remote_test::readAll(serverLog).contains("client progressed=0 ")) {
                if (deadline.hasExpired())
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            greeted = ::write(connection, version, sizeof version) == sizeof version;
            // Held open until the server ends.
            char rest[256];
            while (::recv(connection, rest, sizeof rest, 0) > 0) { }
        });
        auto endViewer = qScopeGuard([&] {
            ::shutdown(listener.Fd(), SHUT_RDWR);
            if (connection >= 0)
                ::shutdown(connection, SHUT_RDWR);
            viewer.join();
            if (connection >= 0)
                ::close(connection);
        });
        BoxAnswerer boxes;
        const QString notStarted = QStringLiteral("page-call sendInteractionToAttendant(\"%1\")")
                                       .arg(TnParvilonVNC::CServidorNaoIniciadoAtendente);
        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|127.0.0.1:%1|real").arg(port));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !FService->EventsStarting(kTold).isEmpty() || !FService->EventsStarting(notStarted).isEmpty();
            },
            os::commandTimeLimitMs() + kTimeoutMs));
        const QByteArray log = remote_test::readAll(remote_test::launcherDir() + QStringLiteral("logvnc.txt"));
        QVERIFY2(greeted, log.constData());
        QCOMPARE(boxes.Texts, QStringList{TnAssistenciaRemota::CPerguntaAcessoRemoto});
        QCOMPARE(PageCalls(), (QStringList{kNotify, kTold}));
        QVERIFY2(log.contains("client progressed=0 ") && log.contains("Client Protocol Version 3.8"), log.constData());
        QTRY_VERIFY_WITH_TIMEOUT(RemoteBar()->isVisible(), kTimeoutMs);
        FChat->Notify(QStringLiteral("CloseVNCConnection"));
        const QByteArray connectArgument = "-connect_or_exit 127.0.0.1:" + port.toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(connectArgument).isEmpty(), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!RemoteBar()->isVisible(), kTimeoutMs);
        QCOMPARE(FChat->Window->TipoServidorRemoto(), QString());
    }

    void connectRequests_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QStringList>("real");
        QTest::addColumn<QStringList>("tight");
        QTest::addColumn<QStringList>("pageCalls");
        QTest::addColumn<bool>("asked"); // the user is asked and allows it

        const QString name = QStringLiteral("ConnectRemoteAttendantListening");
        QTest::newRow("two fields: RealVNC, the page hears nothing")
            << name + "|10.1.2.3:5500" << QStringList{X11vncCall("10.1.2.3:5500")} << QStringList() << QStringList()
            << true;
        QTest::newRow("kind real: RealVNC, then the user and the attendant are told")
            << name + "|10.1.2.3:5500|real" << QStringList{X11vncCall("10.1.2.3:5500")} << QStringList()
            << QStringList{kNotify, kTold} << true;
        QTest::newRow("kind real, bracketed IPv6") << name + "|[::1]:5500|real" << QStringList{X11vncCall("[::1]:5500")}
                                                   << QStringList() << QStringList{kNotify, kTold} << true;
        QTest::newRow("kind tight: TightVNC, the page hears nothing")
            << name + "|10.0.0.5|tight" << QStringList() << QStringList{X11vncCall("10.0.0.5")} << QStringList()
            << true;
        QTest::newRow("kind Real: nothing, nothing asked")
            << name + "|10.0.0.5|Real" << QStringList() << QStringList() << QStringList() << false;
        QTest::newRow("name alone: nothing, nothing asked")
            << name << QStringList() << QStringList() << QStringList() << false;
    }
    void connectRequests()
    {
        QFETCH(QString, notification);
        QFETCH(QStringList, real);
        QFETCH(QStringList, tight);
        QFETCH(QStringList, pageCalls);
        QFETCH(bool, asked);
        // Where nothing is asked, a box would hold the marker back and fail the wait.
        std::shared_ptr<SeenDialog> seen = asked ? AnswerDialog(QStringLiteral("Permitir")) : nullptr;
        FChat->Notify(notification);
        WaitForEarlierNotifications();
        if (seen) {
            QVERIFY(seen->Seen);
            QCOMPARE(seen->Text, TnAssistenciaRemota::CPerguntaAcessoRemoto);
        }
        QCOMPARE(FBarShows->Count > 0, asked);
        QStringList expectedReal, expectedTight;
        for (const QString& a : real)
            expectedReal << FReal->call(a);
        for (const QString& a : tight)
            expectedTight << FTight->call(a);
        QCOMPARE(FReal->calls(), expectedReal);
        QCOMPARE(FTight->calls(), expectedTight);
        QCOMPARE(FReal->strayFiles(), QStringList());
        QCOMPARE(FTight->strayFiles(), QStringList());
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
        QCOMPARE(PageCalls(), pageCalls);
    }

    void hostileAddressesFromThePageRunNothing()
    {
        // Refused before the user is asked anything: a box would hold the marker back.
        // All in one window: each request is done before the next is taken.
        for (const auto& [what, address] : remote_test::hostileAddresses())
            for (const char* kind : {"", "|real", "|tight"})
                FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|") + address + QLatin1String(kind));
        WaitForEarlierNotifications();
        QCOMPARE(FReal->calls(), QStringList());
        QCOMPARE(FTight->calls(), QStringList());
        QCOMPARE(FReal->strayFiles(), QStringList());
        QCOMPARE(FTight->strayFiles(), QStringList());
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
        QCOMPARE(PageCalls(), QStringList());
        QCOMPARE(FBarShows->Count, 0);
    }

    // The box, and every way of answering it: only an explicit Permitir starts the server.
    void consentBoxDecides_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("Recusar clicked") << "clicar Recusar" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Return takes the default") << "Return" << false;
        QTest::newRow("Alt+R") << "Alt+R" << false;
        QTest::newRow("Alt+P") << "Alt+P" << true;
        QTest::newRow("Permitir clicked") << "clicar Permitir" << true;
    }
    void consentBoxDecides()
    {
        QFETCH(QString, answer);
        QFETCH(bool, allowed);
        struct ConsentBox {
            QString Title, Text, Default, Escape;
            QStringList Buttons;
            bool Seen = false;
        };
        auto consent = std::make_shared<ConsentBox>();
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // One box per case: it is answered here, inside its own loop.
            answerer.stop();
            auto button = [box](const char* ALabel) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String(ALabel))
                        return b;
                return static_cast<QAbstractButton*>(nullptr);
            };
            consent->Seen = true;
            consent->Title = box->windowTitle();
            consent->Text = box->text();
            for (QAbstractButton* b : box->buttons())
                consent->Buttons << b->text();
            consent->Default = box->defaultButton() ? box->defaultButton()->text() : QString();
            consent->Escape = box->escapeButton() ? box->escapeButton()->text() : QString();
            if (answer == u"clicar Recusar") {
                button("&Recusar")->click();
                return;
            }
            if (answer == u"clicar Permitir") {
                button("&Permitir")->click();
                return;
            }
            const bool closed = QTest::qWaitFor(
                [&] {
                    if (!box || !box->isVisible())
                        return true;
                    if (QApplication::activeWindow() != box) {
                        box->activateWindow();
                        return false;
                    }
                    // Through the window system's path, where mnemonics are looked up.
                    QWindow* window = box->windowHandle();
                    if (answer == u"Escape")
                        QTest::keyClick(window, Qt::Key_Escape);
                    else if (answer == u"Return")
                        QTest::keyClick(window, Qt::Key_Return);
                    else if (answer == u"Alt+R")
                        QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
                    else
                        QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
                    return !box || !box->isVisible();
                },
                10000);
            if (!closed) {
                // The keys never reached the box: end it so the test fails on its checks.
                consent->Text = QStringLiteral("the keys did not reach the box");
                button("&Recusar")->click();
            }
        });
        answerer.start(10);

        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|10.1.2.3:5500|real"));
        WaitForEarlierNotifications();
        QVERIFY(consent->Seen);
        QCOMPARE(consent->Title, QGuiApplication::applicationDisplayName());
        QCOMPARE(consent->Text,
                 QStringLiteral("O atendente solicitou acesso remoto a este computador: ele poderá ver e "
                                "controlar a sua tela. Permitir?"));
        QCOMPARE(consent->Buttons.size(), 2);
        QVERIFY(consent->Buttons.contains(QStringLiteral("&Permitir")));
        QVERIFY(consent->Buttons.contains(QStringLiteral("&Recusar")));
        QCOMPARE(consent->Default, QStringLiteral("&Recusar"));
        QCOMPARE(consent->Escape, QStringLiteral("&Recusar"));
        if (allowed) {
            QCOMPARE(FReal->calls(), QStringList{FReal->call(X11vncCall("10.1.2.3:5500"))});
            QCOMPARE(PageCalls(), (QStringList{kNotify, kTold}));
            QVERIFY(FBarShows->Count > 0);
        } else {
            QCOMPARE(FReal->calls(), QStringList());
            QVERIFY(!QFile::exists(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
            QCOMPARE(PageCalls(), QStringList{kRefused});
            QCOMPARE(FBarShows->Count, 0);
        }
    }

    void anyDeskAddressReachesTheAttendant()
    {
        // The address is sent as read, whatever it holds: it must arrive as one intact string.
        FakeAnyDesk(R"(123 456 "7"\8 </script>)", true);
        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|ignored|anydesk"));
        WaitForEarlierNotifications();
        // The record writes the page's argument as JSON and then doubles every backslash.
        QCOMPARE(
            PageCalls(),
            (QStringList{kNotify,
                         QStringLiteral(R"(page-call sendInteractionToAttendant("Cliente solicitou )"
                                        R"(conexão remota via AnyDesk. Endereço: 123 456 \\"7\\"\\\\8 </script>"))")}));
    }

    void anyDeskStartFailureIsShown()
    {
        FakeAnyDesk("123", false);
        auto seen = AnswerDialog(QStringLiteral("OK"));
        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|ignored|anydesk"));
        QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
        QCOMPARE(seen->Text, QStringLiteral("Não foi possível iniciar o Any Desk."));
        WaitForEarlierNotifications();
        QCOMPARE(PageCalls(), QStringList());
    }

    void closeVncConnectionAddressesRealVnc()
    {
        FChat->Notify(QStringLiteral("CloseVNCConnection|tight"));
        WaitForEarlierNotifications();
        QCOMPARE(FReal->calls(), QStringList{FReal->call(QStringLiteral("-norc -R stop"))});
        QCOMPARE(FTight->calls(), QStringList());
        QCOMPARE(PageCalls(), QStringList());
    }

    void waylandSessionSaysWhyVncCannotRun_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<bool>("refused");
        const QString name = QStringLiteral("ConnectRemoteAttendantListening");
        QTest::newRow("two fields") << name + "|10.1.2.3:5500" << true;
        QTest::newRow("kind real") << name + "|10.1.2.3:5500|real" << true;
        QTest::newRow("kind tight") << name + "|10.1.2.3|tight" << true;
        QTest::newRow("disconnect: nothing to end, nothing asked") << QStringLiteral("CloseVNCConnection") << false;
    }
    void waylandSessionSaysWhyVncCannotRun()
    {
        QFETCH(QString, notification);
        QFETCH(bool, refused);
        const QByteArray before = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        const auto restore = qScopeGuard([&] {
            if (before.isNull())
                qunsetenv("WAYLAND_DISPLAY");
            else
                qputenv("WAYLAND_DISPLAY", before);
        });
        auto seen = AnswerDialog(QStringLiteral("OK"));
        FChat->Notify(notification);
        WaitForEarlierNotifications();
        QCOMPARE(FReal->calls(), QStringList());
        QCOMPARE(FTight->calls(), QStringList());
        QVERIFY(!QFile::exists(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
        QCOMPARE(seen->Seen, refused);
        if (!refused) {
            QCOMPARE(PageCalls(), QStringList());
            return;
        }
        QVERIFY2(seen->Text.startsWith(QStringLiteral("O acesso remoto por VNC precisa de uma sessão X11.")),
                 qPrintable(seen->Text));
        QCOMPARE(seen->Buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(PageCalls(),
                 (QStringList{kNotify,
                              QStringLiteral("page-call sendInteractionToAttendant(\"Cliente não "
                                             "pode receber acesso remoto via VNC: a sessão dele "
                                             "é Wayland, e o acesso remoto precisa de uma sessão "
                                             "X11 ou do AnyDesk.\")")}));
    }

    // The installed x11vnc, found through PATH, serves this display to a real viewer that
    // listens as the attendant's would; the session ends each way the chat can end it.
    void realReverseVncSession_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("the bar's Encerrar") << "Encerrar";
        QTest::newRow("the attendant's CloseVNCConnection") << "CloseVNCConnection";
        QTest::newRow("a normal close of the chat") << "fechar";
        QTest::newRow("the attendant's viewer goes: the bar goes with the server") << "visualizador";
        // Last: the process keeps its signal watch from then on.
        QTest::newRow("SIGTERM, through the orderly end") << "SIGTERM";
    }
    void realReverseVncSession()
    {
        QFETCH(QString, ending);
        FNoPrograms.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
        const QString port = QString::number(test_support::FreePort());
        QProcess viewer;
        test_support::EndWithTheTest(viewer);
        viewer.setProcessChannelMode(QProcess::MergedChannels);
        viewer.start(QStringLiteral("vncviewer"), {QStringLiteral("-listen"), port});
        QByteArray output;
        // Until the viewer has printed one of the texts.
        auto waitForOutput = [&](const QList<QByteArray>& ATexts) {
            // The window's notifications need the event loop meanwhile, which the wait runs.
            return QTest::qWaitFor(
                [&] {
                    output += viewer.readAll();
                    for (const QByteArray& t : ATexts)
                        if (output.contains(t))
                            return true;
                    return false;
                },
                kTimeoutMs);
        };
        QVERIFY2(waitForOutput({"Listening on port " + port.toUtf8()}), output.constData());

        const QByteArray connectArgument = "-connect_or_exit 127.0.0.1:" + port.toUtf8();
        BoxAnswerer boxes;
        auto whatHappened = [&] {
            output += viewer.readAll();
            const QString folder = remote_test::launcherDir();
            return QStringLiteral("boxes: %1\npage calls: %2\nserver's log:\n%3\nconnection log:\n%4\nviewer:\n%5")
                .arg(boxes.Texts.join(QStringLiteral(" | ")), PageCalls().join(QStringLiteral(" | ")),
                     QString::fromLocal8Bit(remote_test::readAll(folder + QStringLiteral("logx11vnc.txt"))),
                     QString::fromLocal8Bit(remote_test::readAll(folder + QStringLiteral("logvnc.txt"))),
                     QString::fromLocal8Bit(output))
                .toLocal8Bit();
        };
        const QString notStarted = QStringLiteral("page-call sendInteractionToAttendant(\"%1\")")
                                       .arg(TnParvilonVNC::CServidorNaoIniciadoAtendente);
        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|127.0.0.1:%1|real").arg(port));
        // The attendant hears either way: the wait ends on the first answer.
        const bool answered = QTest::qWaitFor(
            [&] {
                return !FService->EventsStarting(kTold).isEmpty() || !FService->EventsStarting(notStarted).isEmpty();
            },
            os::commandTimeLimitMs() + kTimeoutMs);
        if (!answered || FService->EventsStarting(kTold).isEmpty()) {
            // In full: a failure message is cut short.
            qWarning().noquote() << whatHappened();
            QFAIL(qPrintable(QStringLiteral("the attendant was not told of the start; boxes: ") + boxes.Texts.join(u'|')));
        }
        boxes.Stop();
        QCOMPARE(boxes.Texts, QStringList{TnAssistenciaRemota::CPerguntaAcessoRemoto});
        QCOMPARE(PageCalls(), (QStringList{kNotify, kTold}));
        // The session is up: the viewer has agreed on a picture format with the server.
        QVERIFY2(waitForOutput({"Using pixel format"}), output.constData());
        QCOMPARE(ProcessesWith(connectArgument).size(), 1);
        const QByteArray log = remote_test::readAll(remote_test::launcherDir() + QStringLiteral("logvnc.txt"));
        QVERIFY2(log.startsWith("\r\nx11vnc " + X11vncCommandLine("127.0.0.1:" + port).toUtf8() + "\r\n"),
                 log.constData());
        // x11vnc's own log follows, with the connection it made.
        QVERIFY2(log.contains("reverse_connect: 127.0.0.1:" + port.toUtf8()), log.constData());
        QTRY_VERIFY_WITH_TIMEOUT(RemoteBar()->isVisible(), kTimeoutMs);
        QCOMPARE(RemoteBar()->findChild<QLabel*>()->text(), QStringLiteral("Acesso remoto ativo"));
        auto* endButton = RemoteBar()->findChild<QPushButton*>(QStringLiteral("btnEncerrarAcessoRemoto"));
        QCOMPARE(endButton->text(), QStringLiteral("Encerrar"));
        // The page gives up the bar's room, it is not hidden under it.
        QCOMPARE(FChat->Window->FChromiumWindow->geometry().top(), RemoteBar()->geometry().bottom() + 1);

        if (ending == u"Encerrar")
            QTest::mouseClick(endButton, Qt::LeftButton);
        else if (ending == u"CloseVNCConnection")
            FChat->Notify(QStringLiteral("CloseVNCConnection"));
        else if (ending == u"fechar")
            QVERIFY(FChat->Window->close());
        else if (ending == u"visualizador") {
            viewer.kill();
            viewer.waitForFinished();
            QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(connectArgument).isEmpty(), kTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(!RemoteBar()->isVisible(), kTimeoutMs);
            QCOMPARE(FChat->Window->TipoServidorRemoto(), QString());
            QCOMPARE(FChat->Window->FChromiumWindow->geometry(), FChat->Window->rect());
            return;
        } else {
            nEncerramento::Instalar();
            QVERIFY(::kill(::getpid(), SIGTERM) == 0);
            QTRY_VERIFY_WITH_TIMEOUT(!FChat->Window->isVisible(), kTimeoutMs);
        }
        // The server's end reaches the viewer as the end of the stream or, when the connection is
        // torn down before the viewer read everything, as a reset.
        QVERIFY2(waitForOutput({"End of stream", "Connection reset by peer"}), output.constData());
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(connectArgument).isEmpty(), kTimeoutMs);
        if (ending == u"Encerrar" || ending == u"CloseVNCConnection") {
            QVERIFY(!RemoteBar()->isVisible());
            QCOMPARE(FChat->Window->FChromiumWindow->geometry(), FChat->Window->rect());
        }
        QCOMPARE(FChat->Window->TipoServidorRemoto(), QString());
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"));
        viewer.kill();
        viewer.waitForFinished();
    }
};

QTEST_MAIN(TestRemoteChat)
#include "tst_remote_chat.moc"
