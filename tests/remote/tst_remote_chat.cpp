// Remote assistance from the real chat window, with real Chromium, against the development chat
// service: the page's connect and disconnect requests reach the helper programs (fake ones that
// record how they ran, and a real x11vnc serving this display to a real listening viewer), and
// what the page is told shows in the service's record of page calls.

#include "../attachments/devserver_fixture.h"
#include "../chat/chat_fixture.h"
#include "../support/child_process.h"
#include "../support/free_port.h"
#include "remote_fixture.h"

#include <QProcess>
#include <QScopeGuard>

#include <signal.h>

using namespace chat_test;
using remote_test::FakeHelper;
using remote_test::ScopedPath;

namespace {

const QString kNotify = QStringLiteral("page-call notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false)");
const QString kTold = QStringLiteral("page-call sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")");
const QString kX11vncConnect = QStringLiteral("-norc -nopw -once -rfbport 0 -rfbportv6 0 -bg -connect_or_exit ");

// The processes whose command line holds the text, by their ids.
QList<pid_t> ProcessesWith(const QByteArray& _ATexto)
{
    QList<pid_t> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const pid_t pid = entry.toInt(&numero);
        if (!numero)
            continue;
        QByteArray linha = remote_test::readAll(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (linha.replace('\0', ' ').contains(_ATexto))
            pids << pid;
    }
    return pids;
}

} // namespace

class TestRemoteChat : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> FServidor;
    std::unique_ptr<JanelaChat> FChat;
    std::unique_ptr<FakeHelper> FReal, FTight;
    // PATH without any installed program, so that only the fakes are found.
    QTemporaryDir FPastaVazia;
    std::unique_ptr<ScopedPath> FSemProgramas;
    QTemporaryDir FAnyDesk;
    QProcess FJanelaAnyDesk;

    QStringList Chamadas() const
    {
        // Without the marker's own call.
        return FServidor->Events(QStringLiteral("page-call ")).filter(QRegularExpression(QStringLiteral("^page-call (?!buildRemoteButton)")));
    }
    // Notifications are handled one at a time: once the marker's page call shows, the ones sent
    // before it are done.
    void AguardarAnteriores()
    {
        FChat->Notificar(QStringLiteral("OnOpenCall"));
        QVERIFY(FServidor->AguardarEvento(QStringLiteral("page-call buildRemoteButton"), PRAZO_MS));
    }
    void AnyDeskFalso(const QByteArray& _AEndereco, bool _AComJanela)
    {
        const QString exe = FAnyDesk.filePath(QStringLiteral("anydesk"));
        QByteArray script = "#!/bin/sh\n[ \"$1\" = --get-id ] && { printf '%s' '" + _AEndereco + "'; exit 0; }\nexit 0\n";
        QVERIFY(remote_test::writeProgram(exe, script));
        QVERIFY(remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathanydesk.txt"), FAnyDesk.path().toUtf8() + "/\r\n"));
        if (_AComJanela) {
            FJanelaAnyDesk.start(QStringLiteral(FAKE_ANYDESK_WINDOW), {QStringLiteral("0")});
            QTRY_VERIFY_WITH_TIMEOUT(os::findWindowByTitle(u"AnyDesk") != 0, 30000);
        }
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        IniciarRuntime();
    }
    void init()
    {
        // Both kinds run x11vnc here: each finds its own fake through its cache file.
        FReal = std::make_unique<FakeHelper>(QStringLiteral("x11vnc"));
        FTight = std::make_unique<FakeHelper>(QStringLiteral("x11vnc"));
        QVERIFY(FReal->ok() && FTight->ok());
        QVERIFY(remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"), FReal->folder().toUtf8() + "\r\n"));
        QVERIFY(remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathtightvnc.txt"), FTight->folder().toUtf8() + "\r\n"));
        FServidor = std::make_unique<DevServer>();
        FChat = std::make_unique<JanelaChat>(FServidor->Url());
        QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS);
        QVERIFY(FServidor->AguardarEvento(QStringLiteral("page-load"), PRAZO_MS));
        FServidor->Get(QStringLiteral("/_control?events=clear"));
        FSemProgramas = std::make_unique<ScopedPath>(FPastaVazia.path(), ScopedPath::Only);
    }
    void cleanup()
    {
        FSemProgramas.reset();
        FChat.reset();
        FServidor.reset();
        FJanelaAnyDesk.kill();
        FJanelaAnyDesk.waitForFinished();
        FReal.reset();
        FTight.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt", "pathanydesk.txt", "logvnc.txt", "loganydesk.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
    }

    void connectRequests_data()
    {
        QTest::addColumn<QString>("notificacao");
        QTest::addColumn<QStringList>("real");
        QTest::addColumn<QStringList>("tight");
        QTest::addColumn<QStringList>("chamadas");

        const QString nome = QStringLiteral("ConnectRemoteAttendantListening");
        QTest::newRow("two fields: RealVNC, the page hears nothing")
            << nome + "|10.1.2.3:5500" << QStringList {kX11vncConnect + "10.1.2.3:5500"} << QStringList() << QStringList();
        QTest::newRow("kind real: RealVNC, then the user and the attendant are told")
            << nome + "|10.1.2.3:5500|real" << QStringList {kX11vncConnect + "10.1.2.3:5500"} << QStringList()
            << QStringList {kNotify, kTold};
        QTest::newRow("kind real, bracketed IPv6")
            << nome + "|[::1]:5500|real" << QStringList {kX11vncConnect + "[::1]:5500"} << QStringList()
            << QStringList {kNotify, kTold};
        QTest::newRow("kind tight: TightVNC, the page hears nothing")
            << nome + "|10.0.0.5|tight" << QStringList() << QStringList {kX11vncConnect + "10.0.0.5"} << QStringList();
        QTest::newRow("kind Real: nothing") << nome + "|10.0.0.5|Real" << QStringList() << QStringList() << QStringList();
        QTest::newRow("name alone: nothing") << nome << QStringList() << QStringList() << QStringList();
    }
    void connectRequests()
    {
        QFETCH(QString, notificacao);
        QFETCH(QStringList, real);
        QFETCH(QStringList, tight);
        QFETCH(QStringList, chamadas);
        FChat->Notificar(notificacao);
        AguardarAnteriores();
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
        QCOMPARE(Chamadas(), chamadas);
    }

    void hostileAddressesFromThePageRunNothing()
    {
        // All in one window: each request is done before the next is taken.
        for (const auto& [que, endereco] : remote_test::hostileAddresses())
            for (const char* tipo : {"", "|real", "|tight"})
                FChat->Notificar(QStringLiteral("ConnectRemoteAttendantListening|") + endereco + QLatin1String(tipo));
        AguardarAnteriores();
        QCOMPARE(FReal->calls(), QStringList());
        QCOMPARE(FTight->calls(), QStringList());
        QCOMPARE(FReal->strayFiles(), QStringList());
        QCOMPARE(FTight->strayFiles(), QStringList());
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
        QCOMPARE(Chamadas(), QStringList());
    }

    void anyDeskAddressReachesTheAttendant()
    {
        // The address is sent as read, whatever it holds: it must arrive as one intact string.
        AnyDeskFalso(R"(123 456 "7"\8 </script>)", true);
        FChat->Notificar(QStringLiteral("ConnectRemoteAttendantListening|ignored|anydesk"));
        AguardarAnteriores();
        // The record writes the page's argument as JSON and then doubles every backslash.
        QCOMPARE(Chamadas(), (QStringList {kNotify, QStringLiteral(R"(page-call sendInteractionToAttendant("Cliente solicitou )"
                                                                   R"(conexão remota via AnyDesk. Endereço: 123 456 \\"7\\"\\\\8 </script>"))")}));
    }

    void anyDeskStartFailureIsShown()
    {
        AnyDeskFalso("123", false);
        auto visto = ResponderDialogo(QStringLiteral("OK"));
        FChat->Notificar(QStringLiteral("ConnectRemoteAttendantListening|ignored|anydesk"));
        QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
        QCOMPARE(visto->Texto, QStringLiteral("Não foi possível iniciar o Any Desk."));
        AguardarAnteriores();
        QCOMPARE(Chamadas(), QStringList());
    }

    void closeVncConnectionAddressesRealVnc()
    {
        FChat->Notificar(QStringLiteral("CloseVNCConnection|tight"));
        AguardarAnteriores();
        QCOMPARE(FReal->calls(), QStringList {FReal->call(QStringLiteral("-norc -R stop"))});
        QCOMPARE(FTight->calls(), QStringList());
        QCOMPARE(Chamadas(), QStringList());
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
        auto visto = ResponderDialogo(QStringLiteral("OK"));
        FChat->Notificar(notificacao);
        AguardarAnteriores();
        QCOMPARE(FReal->calls(), QStringList());
        QCOMPARE(FTight->calls(), QStringList());
        QVERIFY(!QFile::exists(remote_test::launcherDir() + QStringLiteral("logvnc.txt")));
        QCOMPARE(visto->Visto, recusado);
        if (!recusado) {
            QCOMPARE(Chamadas(), QStringList());
            return;
        }
        QVERIFY2(visto->Texto.startsWith(QStringLiteral("O acesso remoto por VNC precisa de uma sessão X11.")),
                 qPrintable(visto->Texto));
        QCOMPARE(visto->Botoes, QStringList {QStringLiteral("OK")});
        QCOMPARE(Chamadas(), (QStringList {kNotify, QStringLiteral("page-call sendInteractionToAttendant(\"Cliente não "
                                                                   "pode receber acesso remoto via VNC: a sessão dele "
                                                                   "é Wayland, e o acesso remoto precisa de uma sessão "
                                                                   "X11 ou do AnyDesk.\")")}));
    }

    void realReverseVncSession()
    {
        // The installed x11vnc, found through PATH, serves this display to a real viewer that
        // listens as the attendant's would.
        FSemProgramas.reset();
        for (const char* f : {"pathvnc.txt", "pathtightvnc.txt"})
            QFile::remove(remote_test::launcherDir() + QLatin1String(f));
        const QString porta = QString::number(test_support::FreePort());
        QProcess visualizador;
        test_support::EndWithTheTest(visualizador);
        visualizador.setProcessChannelMode(QProcess::MergedChannels);
        visualizador.start(QStringLiteral("vncviewer"), {QStringLiteral("-listen"), porta});
        QByteArray saida;
        // Until the viewer has printed one of the texts.
        auto aguardarSaida = [&](const QList<QByteArray>& _ATextos) {
            const auto visto = [&] {
                for (const QByteArray& t : _ATextos)
                    if (saida.contains(t))
                        return true;
                return false;
            };
            QDeadlineTimer prazo(PRAZO_MS);
            // The window's notifications need the event loop meanwhile.
            while (!visto() && !prazo.hasExpired()) {
                QTest::qWait(20);
                saida += visualizador.readAll();
            }
            return visto();
        };
        QVERIFY2(aguardarSaida({"Listening on port " + porta.toUtf8()}), saida.constData());

        const QByteArray servidor = "-connect_or_exit 127.0.0.1:" + porta.toUtf8();
        FChat->Notificar(QStringLiteral("ConnectRemoteAttendantListening|127.0.0.1:%1|real").arg(porta));
        QVERIFY(FServidor->AguardarEvento(kTold, PRAZO_MS));
        QCOMPARE(Chamadas(), (QStringList {kNotify, kTold}));
        // The session is up: the viewer has agreed on a picture format with the server.
        QVERIFY2(aguardarSaida({"Using pixel format"}), saida.constData());
        const QList<pid_t> servidores = ProcessesWith(servidor);
        QCOMPARE(servidores.size(), 1);
        const QByteArray log = remote_test::readAll(remote_test::launcherDir() + QStringLiteral("logvnc.txt"));
        QVERIFY2(log.startsWith("\r\nx11vnc " + kX11vncConnect.toUtf8() + "127.0.0.1:" + porta.toUtf8() + "\r\n"), log.constData());

        FChat->Notificar(QStringLiteral("CloseVNCConnection"));
        // The server's end reaches the viewer as the end of the stream or, when the connection is
        // torn down before the viewer read everything, as a reset.
        QVERIFY2(aguardarSaida({"End of stream", "Connection reset by peer"}), saida.constData());
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(servidor).isEmpty(), PRAZO_MS);
        QFile::remove(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"));
        visualizador.kill();
        visualizador.waitForFinished();
    }
};

QTEST_MAIN(TestRemoteChat)
#include "tst_remote_chat.moc"
