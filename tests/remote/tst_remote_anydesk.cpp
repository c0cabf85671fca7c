// The AnyDesk connector against a fake AnyDesk: a script that answers --get-id and otherwise
// opens a real X window titled "AnyDesk". The launcher folder (this test's own) and the AnyDesk
// folder both hold a blank and a "$", which the identity command must survive.

#include "nAssistenciaRemota_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "remote_fixture.h"

#include <QProcess>
#include <QTest>

#include <signal.h>

using namespace remote_test;

namespace {

const QByteArray kSentPrefix = "Cliente solicitou conex\xc3\xa3o remota via AnyDesk. Endere\xc3\xa7o: ";

QString quoted(const QString& s) { return u'\'' + s + u'\''; }

bool anyDeskWindowShown() { return os::findWindowByTitle(u"AnyDesk") != 0; }

} // namespace

class TestRemoteAnyDesk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(launcherDir().contains(u' ') && launcherDir().contains(u'$'), qPrintable(launcherDir()));
    }
    void init()
    {
        QDir(FRoot.path()).mkpath(QStringLiteral("any desk $PATH"));
        FFolder = FRoot.path() + QStringLiteral("/any desk $PATH/");
        writeAll(launcherDir() + QStringLiteral("pathanydesk.txt"), FFolder.toUtf8() + "\r\n");
    }
    void cleanup()
    {
        const QByteArray pid = readAll(FFolder + QStringLiteral("window.pid")).trimmed();
        if (!pid.isEmpty())
            ::kill(pid.toInt(), SIGKILL);
        FWindow.kill();
        FWindow.waitForFinished();
        QTRY_VERIFY(!anyDeskWindowShown());
        QDir(FFolder).removeRecursively();
        QFile::remove(launcherDir() + QStringLiteral("pathanydesk.txt"));
        QFile::remove(launcherDir() + QStringLiteral("loganydesk.txt"));
        QDir(launcherDir() + QStringLiteral("temp")).removeRecursively();
    }

    void connectReadsTheAddress_data();
    void connectReadsTheAddress();
    void windowNeverAppearing();
    void connectThroughTheEntryPointSendsNothing();
    void chatRequestSendsTheAddress();

private:
    // windowDelay < 0: the program never opens its window.
    void installFake(const QByteArray& address, int windowDelay)
    {
        QByteArray script = "#!/bin/sh\n"
                            "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/calls.txt\"\n"
                            "if [ \"$1\" = --get-id ]; then printf '"
            + address + "'; exit 0; fi\n";
        if (windowDelay >= 0)
            script += "echo $$ > \"$(dirname \"$0\")/window.pid\"\nexec '" FAKE_ANYDESK_WINDOW "' "
                + QByteArray::number(windowDelay) + "\n";
        writeAll(exePath(), script);
        QFile::setPermissions(exePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void startWindowOurselves()
    {
        FWindow.start(QStringLiteral(FAKE_ANYDESK_WINDOW), {QStringLiteral("0")});
        QTRY_VERIFY(anyDeskWindowShown());
    }
    QString exePath() const { return FFolder + QStringLiteral("AnyDesk.exe"); }
    QStringList calls() const { return lines(FFolder + QStringLiteral("calls.txt")); }
    QString addressFile() const { return launcherDir() + QStringLiteral("temp/a.txt"); }
    QByteArray identityCommand() const { return "AnyDesk.exe  --get-id  > " + quoted(addressFile()).toUtf8(); }
    QByteArray log() const { return readAll(launcherDir() + QStringLiteral("loganydesk.txt")); }

    QTemporaryDir FRoot;
    QString FFolder;
    QProcess FWindow;
};

void TestRemoteAnyDesk::connectReadsTheAddress_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("output"); // what the fake prints for --get-id
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("staleFile");

    QTest::newRow("already running: not started again") << true << QByteArray("123456789") << QByteArray("123456789") << false;
    QTest::newRow("window after 300 ms, line break trimmed") << false << QByteArray("987 654 321\\r\\n") << QByteArray("987 654 321") << false;
    QTest::newRow("blanks and line breaks around the address") << true << QByteArray("  42\\n\\n") << QByteArray("42") << false;
    QTest::newRow("no address: logged, nothing sent") << true << QByteArray() << QByteArray() << false;
    QTest::newRow("an earlier request's address is not sent again") << true << QByteArray() << QByteArray() << true;
}

void TestRemoteAnyDesk::connectReadsTheAddress()
{
    QFETCH(bool, running);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, address);
    QFETCH(bool, staleFile);
    installFake(output, 300);
    if (running)
        startWindowOurselves();
    if (staleFile) {
        QDir().mkpath(launcherDir() + QStringLiteral("temp"));
        writeAll(addressFile(), "555666777\r\n");
    }
    QStringList sent;
    TnParvilonAnyDesk connector;
    connector.SetDoNotificacao(std::make_shared<std::function<void(const QString&)>>([&](const QString& t) { sent << t; }));

    connector.Conectar(QStringLiteral("ip=10.0.0.1"));

    QCOMPARE(calls(), (running ? QStringList {"--get-id"} : QStringList {"", "--get-id"}));
    QByteArray expected = running ? QByteArray() : "abrindo: " + exePath().toUtf8() + "\r\n";
    expected += identityCommand() + "\r\n";
    expected += address.isEmpty() ? QByteArray("ERRO - NAO PODE OBTER ENDERECO\r\n")
                                  : "\r\nEndere\xe7o anydesk cliente: " + address + "\r\n";
    QCOMPARE(log(), expected);
    QCOMPARE(sent, address.isEmpty() ? QStringList() : QStringList {QString::fromUtf8(kSentPrefix + address)});
}

void TestRemoteAnyDesk::windowNeverAppearing()
{
    installFake("123", -1);
    QStringList sent;
    TnParvilonAnyDesk connector;
    connector.SetDoNotificacao(std::make_shared<std::function<void(const QString&)>>([&](const QString& t) { sent << t; }));
    try {
        connector.Conectar(QString());
        QFAIL("no error raised");
    } catch (const EParvilonError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Não foi possível iniciar o Any Desk."));
    }
    QCOMPARE(calls(), QStringList {""});
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("loganydesk.txt")));
    QVERIFY(!QFile::exists(addressFile()));
    QCOMPARE(sent, QStringList());
}

void TestRemoteAnyDesk::connectThroughTheEntryPointSendsNothing()
{
    installFake("123456789", 0);
    startWindowOurselves();
    TnParvilonUtils::ConectarVNC(QStringLiteral("anydesk"), QStringLiteral("ip=10.0.0.1"));
    QCOMPARE(calls(), QStringList {"--get-id"});
    QVERIFY(log().endsWith("\r\nEndere\xe7o anydesk cliente: 123456789\r\n"));
}

void TestRemoteAnyDesk::chatRequestSendsTheAddress()
{
    installFake("123456789", 0);
    startWindowOurselves();
    QStringList scripts;
    // The address field means nothing to AnyDesk, whatever it holds.
    TnAssistenciaRemota::ConectarAtendente({QStringLiteral("ConnectRemoteAttendantListening"), QStringLiteral("$(touch x)"),
                                            QStringLiteral("anydesk")},
                                           [&](const QString& s) { scripts << s; });
    QCOMPARE(scripts, (QStringList {QStringLiteral("notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);"),
                                    QStringLiteral("sendInteractionToAttendant(\"") + QString::fromUtf8(kSentPrefix)
                                        + QStringLiteral("123456789\")")}));
}

QTEST_MAIN(TestRemoteAnyDesk)
#include "tst_remote_anydesk.moc"
