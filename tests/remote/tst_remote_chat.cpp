// Remote assistance from the real chat window, with real Chromium, against the development chat
// service: the page's connect and disconnect requests reach the fake helper programs, and what
// the page is told shows in the service's record of page calls.

#include "../attachments/devserver_fixture.h"
#include "../chat/chat_fixture.h"
#include "remote_fixture.h"

#include <QProcess>

#include <signal.h>

using namespace chat_test;
using remote_test::FakeHelper;

namespace {

const QString kNotify = QStringLiteral("page-call notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false)");

} // namespace

class TestRemoteChat : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> FServidor;
    std::unique_ptr<JanelaChat> FChat;
    std::unique_ptr<FakeHelper> FReal, FTight;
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
        const QString exe = FAnyDesk.filePath(QStringLiteral("AnyDesk.exe"));
        QByteArray script = "#!/bin/sh\n[ \"$1\" = --get-id ] && { printf '%s' '" + _AEndereco + "'; exit 0; }\nexit 0\n";
        remote_test::writeAll(exe, script);
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathanydesk.txt"), FAnyDesk.path().toUtf8() + "/\r\n");
        if (_AComJanela) {
            FJanelaAnyDesk.start(QStringLiteral(FAKE_ANYDESK_WINDOW), {QStringLiteral("0")});
            QTRY_VERIFY(os::findWindowByTitle(u"AnyDesk") != 0);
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
        FReal = std::make_unique<FakeHelper>(QStringLiteral("vncserver.exe"));
        FTight = std::make_unique<FakeHelper>(QStringLiteral("tvnserver.exe"));
        remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathvnc.txt"), FReal->folder().toUtf8() + "\r\n");
        remote_test::writeAll(remote_test::launcherDir() + QStringLiteral("pathtightvnc.txt"), FTight->folder().toUtf8() + "\r\n");
        FServidor = std::make_unique<DevServer>();
        FChat = std::make_unique<JanelaChat>(FServidor->Url());
        QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS);
        QVERIFY(FServidor->AguardarEvento(QStringLiteral("page-load"), PRAZO_MS));
        FServidor->Get(QStringLiteral("/_control?events=clear"));
    }
    void cleanup()
    {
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
            << nome + "|10.1.2.3:5500" << QStringList {"-iconnect 10.1.2.3::5500"} << QStringList() << QStringList();
        QTest::newRow("kind real: RealVNC, then the user and the attendant are told")
            << nome + "|10.1.2.3:5500|real" << QStringList {"-iconnect 10.1.2.3::5500"} << QStringList()
            << QStringList {kNotify, "page-call sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")"};
        QTest::newRow("kind tight: TightVNC, the page hears nothing")
            << nome + "|10.0.0.5|tight" << QStringList()
            << QStringList {"-reinstall -silent", "-start -silent", "-controlservice -connect 10.0.0.5"} << QStringList();
        QTest::newRow("kind Real: nothing") << nome + "|10.0.0.5|Real" << QStringList() << QStringList() << QStringList();
        QTest::newRow("name alone: nothing") << nome << QStringList() << QStringList() << QStringList();
        QTest::newRow("a hostile address from the page runs nothing")
            << nome + "|10.0.0.5$(touch pwned)|real" << QStringList() << QStringList() << QStringList();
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
        QCOMPARE(Chamadas(), chamadas);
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
        QCOMPARE(FReal->calls(), QStringList {FReal->call(QStringLiteral("-disconnect"))});
        QCOMPARE(FTight->calls(), QStringList());
        QCOMPARE(Chamadas(), QStringList());
    }
};

QTEST_MAIN(TestRemoteChat)
#include "tst_remote_chat.moc"
