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
#include <QMessageBox>
#include <QApplication>

#include <signal.h>
#include <sys/socket.h>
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

    // The installed x11vnc with nothing listening at the address: it gives up on its reverse
    // connection after the command has ended, and that is what the user and the attendant hear.
    void realVncServerThatDidNotStart_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("outroPrograma"); // something listens there, but not a viewer
        QTest::newRow("kind real") << "real" << false;
        QTest::newRow("kind tight") << "tight" << false;
        QTest::newRow("two fields") << "" << false;
        QTest::newRow("kind real, a web server at the address") << "real" << true;
    }
    // First of the cases: no other case's answerer still waits for a box here.
    void realVncServerThatDidNotStart()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, outroPrograma);
        FNoPrograms.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
        QString porta = QString::number(test_support::FreePort());
        // On its own thread: the chat's thread waits for the server meanwhile.
        std::optional<test_support::LoopbackListener> listener;
        std::thread answerOnce;
        auto stopListening = qScopeGuard([&] {
            if (listener)
                ::shutdown(listener->Fd(), SHUT_RDWR);
            if (answerOnce.joinable())
                answerOnce.join();
        });
        if (outroPrograma) {
            listener.emplace(1);
            QVERIFY(listener->Listening());
            porta = QString::number(listener->Port());
            answerOnce = std::thread([fd = listener->Fd()] {
                const int connection = ::accept(fd, nullptr, nullptr);
                if (connection < 0)
                    return;
                const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
                (void)!::write(connection, answer, sizeof answer - 1);
                ::close(connection);
            });
        }
        // The consent is given; every other box is recorded and closed with its OK.
        QStringList caixas;
        QTimer responder;
        QObject::connect(&responder, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == u"&Permitir") {
                    b->click();
                    return;
                }
            caixas << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        responder.start(10);

        QString notificacao = QStringLiteral("ConnectRemoteAttendantListening|127.0.0.1:%1").arg(porta);
        if (!tipo.isEmpty())
            notificacao += u'|' + tipo;
        FChat->Notify(notificacao);
        const QString avisado = QStringLiteral("page-call sendInteractionToAttendant(\"%1\")")
                                    .arg(TnParvilonVNC::CServidorNaoIniciadoAtendente);
        QVERIFY(FService->WaitForEventStarting(avisado, kTimeoutMs));
        WaitForEarlierNotifications();
        QCOMPARE(caixas, QStringList{TnParvilonVNC::CServidorNaoIniciadoUsuario});
        // Only the failure: no "trying to connect" for a server that is not there.
        QCOMPARE(PageCalls(), QStringList{avisado});
        QVERIFY(!RemoteBar()->isVisible());
        QCOMPARE(FChat->Window->TipoServidorRemoto(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith("-connect_or_exit 127.0.0.1:" + porta.toUtf8()).isEmpty(), kTimeoutMs);
        if (tipo != u"tight") {
            const QByteArray log = remote_test::readAll(remote_test::launcherDir() + QStringLiteral("logvnc.txt"));
            const QByteArray motivo =
                outroPrograma ? "client progressed=0" : "reverse_connect: 127.0.0.1:" + porta.toUtf8() + " failed";
            QVERIFY2(log.contains(motivo), log.constData());
        }
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"));
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathtightvnc.txt"));
    }

    void connectRequests_data()
    {
        QTest::addColumn<QString>("notificacao");
        QTest::addColumn<QStringList>("real");
        QTest::addColumn<QStringList>("tight");
        QTest::addColumn<QStringList>("chamadas");
        QTest::addColumn<bool>("perguntado"); // the user is asked and allows it

        const QString nome = QStringLiteral("ConnectRemoteAttendantListening");
        QTest::newRow("two fields: RealVNC, the page hears nothing")
            << nome + "|10.1.2.3:5500" << QStringList{X11vncCall("10.1.2.3:5500")} << QStringList() << QStringList()
            << true;
        QTest::newRow("kind real: RealVNC, then the user and the attendant are told")
            << nome + "|10.1.2.3:5500|real" << QStringList{X11vncCall("10.1.2.3:5500")} << QStringList()
            << QStringList{kNotify, kTold} << true;
        QTest::newRow("kind real, bracketed IPv6") << nome + "|[::1]:5500|real" << QStringList{X11vncCall("[::1]:5500")}
                                                   << QStringList() << QStringList{kNotify, kTold} << true;
        QTest::newRow("kind tight: TightVNC, the page hears nothing")
            << nome + "|10.0.0.5|tight" << QStringList() << QStringList{X11vncCall("10.0.0.5")} << QStringList()
            << true;
        QTest::newRow("kind Real: nothing, nothing asked")
            << nome + "|10.0.0.5|Real" << QStringList() << QStringList() << QStringList() << false;
        QTest::newRow("name alone: nothing, nothing asked")
            << nome << QStringList() << QStringList() << QStringList() << false;
    }
    void connectRequests()
    {
        QFETCH(QString, notificacao);
        QFETCH(QStringList, real);
        QFETCH(QStringList, tight);
        QFETCH(QStringList, chamadas);
        QFETCH(bool, perguntado);
        // Where nothing is asked, a box would hold the marker back and fail the wait.
        std::shared_ptr<SeenDialog> visto = perguntado ? AnswerDialog(QStringLiteral("Permitir")) : nullptr;
        FChat->Notify(notificacao);
        WaitForEarlierNotifications();
        if (visto) {
            QVERIFY(visto->Seen);
            QCOMPARE(visto->Text, TnAssistenciaRemota::CPerguntaAcessoRemoto);
        }
        QCOMPARE(FBarShows->Count > 0, perguntado);
        QStringList esperadoReal, esperadoTight;
        for (const QString& a : real)
            esperadoReal << FReal->call(a);
        for (const QString& a : tight)
            esperadoTight << FTight->call(a);
        QCOMPARE(FReal->calls(), esperadoReal);
        QCOMPARE(FTight->calls(), esperadoTight);
        QCOMPARE(FReal->strayFiles(), QStringList());
        QCOMPARE(FTight->strayFiles(), QStringList());
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
        QCOMPARE(PageCalls(), chamadas);
    }

    void hostileAddressesFromThePageRunNothing()
    {
        // Refused before the user is asked anything: a box would hold the marker back.
        // All in one window: each request is done before the next is taken.
        for (const auto& [que, endereco] : remote_test::hostileAddresses())
            for (const char* tipo : {"", "|real", "|tight"})
                FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|") + endereco + QLatin1String(tipo));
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
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("permitido");
        QTest::newRow("Recusar clicked") << "clicar Recusar" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Return takes the default") << "Return" << false;
        QTest::newRow("Alt+R") << "Alt+R" << false;
        QTest::newRow("Alt+P") << "Alt+P" << true;
        QTest::newRow("Permitir clicked") << "clicar Permitir" << true;
    }
    void consentBoxDecides()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, permitido);
        struct ConsentBox {
            QString Title, Text, Default, Escape;
            QStringList Buttons;
            bool Seen = false;
        };
        auto caixa = std::make_shared<ConsentBox>();
        QTimer responder;
        QObject::connect(&responder, &QTimer::timeout, [&] {
            QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // One box per case: it is answered here, inside its own loop.
            responder.stop();
            auto button = [box](const char* ALabel) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String(ALabel))
                        return b;
                return static_cast<QAbstractButton*>(nullptr);
            };
            caixa->Seen = true;
            caixa->Title = box->windowTitle();
            caixa->Text = box->text();
            for (QAbstractButton* b : box->buttons())
                caixa->Buttons << b->text();
            caixa->Default = box->defaultButton() ? box->defaultButton()->text() : QString();
            caixa->Escape = box->escapeButton() ? box->escapeButton()->text() : QString();
            if (resposta == u"clicar Recusar") {
                button("&Recusar")->click();
                return;
            }
            if (resposta == u"clicar Permitir") {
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
                    QWindow* janela = box->windowHandle();
                    if (resposta == u"Escape")
                        QTest::keyClick(janela, Qt::Key_Escape);
                    else if (resposta == u"Return")
                        QTest::keyClick(janela, Qt::Key_Return);
                    else if (resposta == u"Alt+R")
                        QTest::keyClick(janela, Qt::Key_R, Qt::AltModifier);
                    else
                        QTest::keyClick(janela, Qt::Key_P, Qt::AltModifier);
                    return !box || !box->isVisible();
                },
                10000);
            if (!closed) {
                // The keys never reached the box: end it so the test fails on its checks.
                caixa->Text = QStringLiteral("the keys did not reach the box");
                button("&Recusar")->click();
            }
        });
        responder.start(10);

        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|10.1.2.3:5500|real"));
        WaitForEarlierNotifications();
        QVERIFY(caixa->Seen);
        QCOMPARE(caixa->Title, QGuiApplication::applicationDisplayName());
        QCOMPARE(caixa->Text,
                 QStringLiteral("O atendente solicitou acesso remoto a este computador: ele poderá ver e "
                                "controlar a sua tela. Permitir?"));
        QCOMPARE(caixa->Buttons.size(), 2);
        QVERIFY(caixa->Buttons.contains(QStringLiteral("&Permitir")));
        QVERIFY(caixa->Buttons.contains(QStringLiteral("&Recusar")));
        QCOMPARE(caixa->Default, QStringLiteral("&Recusar"));
        QCOMPARE(caixa->Escape, QStringLiteral("&Recusar"));
        if (permitido) {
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
        auto visto = AnswerDialog(QStringLiteral("OK"));
        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|ignored|anydesk"));
        QTRY_VERIFY_WITH_TIMEOUT(visto->Seen, kTimeoutMs);
        QCOMPARE(visto->Text, QStringLiteral("Não foi possível iniciar o Any Desk."));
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
        QTest::addColumn<QString>("notificacao");
        QTest::addColumn<bool>("recusado");
        const QString nome = QStringLiteral("ConnectRemoteAttendantListening");
        QTest::newRow("two fields") << nome + "|10.1.2.3:5500" << true;
        QTest::newRow("kind real") << nome + "|10.1.2.3:5500|real" << true;
        QTest::newRow("kind tight") << nome + "|10.1.2.3|tight" << true;
        QTest::newRow("disconnect: nothing to end, nothing asked") << QStringLiteral("CloseVNCConnection") << false;
    }
    void waylandSessionSaysWhyVncCannotRun()
    {
        QFETCH(QString, notificacao);
        QFETCH(bool, recusado);
        const QByteArray antes = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        const auto restaurar = qScopeGuard([&] {
            if (antes.isNull())
                qunsetenv("WAYLAND_DISPLAY");
            else
                qputenv("WAYLAND_DISPLAY", antes);
        });
        auto visto = AnswerDialog(QStringLiteral("OK"));
        FChat->Notify(notificacao);
        WaitForEarlierNotifications();
        QCOMPARE(FReal->calls(), QStringList());
        QCOMPARE(FTight->calls(), QStringList());
        QVERIFY(!QFile::exists(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
        QCOMPARE(visto->Seen, recusado);
        if (!recusado) {
            QCOMPARE(PageCalls(), QStringList());
            return;
        }
        QVERIFY2(visto->Text.startsWith(QStringLiteral("O acesso remoto por VNC precisa de uma sessão X11.")),
                 qPrintable(visto->Text));
        QCOMPARE(visto->Buttons, QStringList{QStringLiteral("OK")});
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
        QTest::addColumn<QString>("fim");
        QTest::newRow("the bar's Encerrar") << "Encerrar";
        QTest::newRow("the attendant's CloseVNCConnection") << "CloseVNCConnection";
        QTest::newRow("a normal close of the chat") << "fechar";
        QTest::newRow("the attendant's viewer goes: the bar goes with the server") << "visualizador";
        // Last: the process keeps its signal watch from then on.
        QTest::newRow("SIGTERM, through the orderly end") << "SIGTERM";
    }
    void realReverseVncSession()
    {
        QFETCH(QString, fim);
        FNoPrograms.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
        const QString porta = QString::number(test_support::FreePort());
        QProcess visualizador;
        test_support::EndWithTheTest(visualizador);
        visualizador.setProcessChannelMode(QProcess::MergedChannels);
        visualizador.start(QStringLiteral("vncviewer"), {QStringLiteral("-listen"), porta});
        QByteArray saida;
        // Until the viewer has printed one of the texts.
        auto waitForOutput = [&](const QList<QByteArray>& ATexts) {
            // The window's notifications need the event loop meanwhile, which the wait runs.
            return QTest::qWaitFor(
                [&] {
                    saida += visualizador.readAll();
                    for (const QByteArray& t : ATexts)
                        if (saida.contains(t))
                            return true;
                    return false;
                },
                kTimeoutMs);
        };
        QVERIFY2(waitForOutput({"Listening on port " + porta.toUtf8()}), saida.constData());

        const QByteArray servidor = "-connect_or_exit 127.0.0.1:" + porta.toUtf8();
        auto pergunta = AnswerDialog(QStringLiteral("Permitir"));
        FChat->Notify(QStringLiteral("ConnectRemoteAttendantListening|127.0.0.1:%1|real").arg(porta));
        QVERIFY(FService->WaitForEventStarting(kTold, kTimeoutMs));
        QVERIFY(pergunta->Seen);
        QCOMPARE(PageCalls(), (QStringList{kNotify, kTold}));
        // The session is up: the viewer has agreed on a picture format with the server.
        QVERIFY2(waitForOutput({"Using pixel format"}), saida.constData());
        QCOMPARE(ProcessesWith(servidor).size(), 1);
        const QByteArray log = remote_test::readAll(remote_test::launcherDir() + QStringLiteral("logvnc.txt"));
        QVERIFY2(log.startsWith("\r\nx11vnc " + X11vncCommandLine("127.0.0.1:" + porta).toUtf8() + "\r\n"),
                 log.constData());
        // x11vnc's own log follows, with the connection it made.
        QVERIFY2(log.contains("reverse_connect: 127.0.0.1:" + porta.toUtf8()), log.constData());
        QTRY_VERIFY_WITH_TIMEOUT(RemoteBar()->isVisible(), kTimeoutMs);
        QCOMPARE(RemoteBar()->findChild<QLabel*>()->text(), QStringLiteral("Acesso remoto ativo"));
        auto* encerrar = RemoteBar()->findChild<QPushButton*>(QStringLiteral("btnEncerrarAcessoRemoto"));
        QCOMPARE(encerrar->text(), QStringLiteral("Encerrar"));
        // The page gives up the bar's room, it is not hidden under it.
        QCOMPARE(FChat->Window->FChromiumWindow->geometry().top(), RemoteBar()->geometry().bottom() + 1);

        if (fim == u"Encerrar")
            QTest::mouseClick(encerrar, Qt::LeftButton);
        else if (fim == u"CloseVNCConnection")
            FChat->Notify(QStringLiteral("CloseVNCConnection"));
        else if (fim == u"fechar")
            QVERIFY(FChat->Window->close());
        else if (fim == u"visualizador") {
            visualizador.kill();
            visualizador.waitForFinished();
            QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(servidor).isEmpty(), kTimeoutMs);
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
        QVERIFY2(waitForOutput({"End of stream", "Connection reset by peer"}), saida.constData());
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(servidor).isEmpty(), kTimeoutMs);
        if (fim == u"Encerrar" || fim == u"CloseVNCConnection") {
            QVERIFY(!RemoteBar()->isVisible());
            QCOMPARE(FChat->Window->FChromiumWindow->geometry(), FChat->Window->rect());
        }
        QCOMPARE(FChat->Window->TipoServidorRemoto(), QString());
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"));
        visualizador.kill();
        visualizador.waitForFinished();
    }
};

QTEST_MAIN(TestRemoteChat)
#include "tst_remote_chat.moc"
