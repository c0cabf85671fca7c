// The AnyDesk connector against a fake AnyDesk: a script that answers --get-id and otherwise
// opens a real X window titled "AnyDesk". The launcher folder (this test's own) and the AnyDesk
// folder both hold a blank and a "$", which the identity command must survive; the test is also
// built into a launcher folder holding "%", which cmd.exe would expand in a redirection's target.

#include "nAssistenciaRemota_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "nProgramasRemotos_U.h"
#include "remote_fixture.h"

#include <QProcess>
#include <QTest>

#include <signal.h>

using namespace remote_test;

namespace {

const QByteArray kSentPrefix = "Cliente solicitou conex\xc3\xa3o remota via AnyDesk. Endere\xc3\xa7o: ";

QString quoted(const QString& s) { return u'\'' + s + u'\''; }

bool anyDeskWindowShown() { return os::findWindowByTitle(u"AnyDesk") != 0; }

const TnProgramasDoSistema& programs(const QString& system)
{
    return system == u"windows" ? TnProgramasDoSistema::Windows() : TnProgramasDoSistema::Linux();
}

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
        QVERIFY(QDir(FRoot.path()).mkpath(QStringLiteral("any desk $PATH")));
        FFolder = FRoot.path() + QStringLiteral("/any desk $PATH/");
        QVERIFY(writeAll(launcherDir() + QStringLiteral("pathanydesk.txt"), FFolder.toUtf8() + "\r\n"));
    }
    void cleanup()
    {
        os::setCommandTimeLimitMsForTests(60000);
        for (const QString& folder : {FFolder, launcherDir()}) {
            const QByteArray pid = readAll(folder + QStringLiteral("window.pid")).trimmed();
            if (!pid.isEmpty())
                ::kill(pid.toInt(), SIGKILL);
        }
        FWindow.kill();
        FWindow.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!anyDeskWindowShown(), 30000);
        QDir(FFolder).removeRecursively();
        for (const char* name : {"pathanydesk.txt", "loganydesk.txt", "anydesk", "calls.txt", "window.pid"})
            QFile::remove(launcherDir() + QLatin1String(name));
        QDir(launcherDir() + QStringLiteral("temp")).removeRecursively();
    }

    void connectReadsTheAddress_data();
    void connectReadsTheAddress();
    void windowNeverAppearing();
    void entryPointReadsTheAddressWithoutCallback();
    void chatRequestSendsTheAddress();
    void notFoundEndsSilently();
    void launcherFolderIsACandidate();
    void typedProgramNameIsTakenAsItIs();

private:
    // windowDelay < 0: the program never opens its window.
    [[nodiscard]] bool installFake(const QString& exePath, const QByteArray& address, int windowDelay,
                                   bool idNeverEnds = false)
    {
        QByteArray script = "#!/bin/sh\n"
                            "printf '%s\\n' \"$*\" >> \"${0%/*}/calls.txt\"\n"
                            "if [ \"$1\" = --get-id ]; then printf '"
            + address + (idNeverEnds ? "'; exec sleep 600; fi\n" : "'; exit 0; fi\n");
        if (windowDelay >= 0)
            script += "echo $$ > \"${0%/*}/window.pid\"\nexec '" FAKE_ANYDESK_WINDOW "' "
                + QByteArray::number(windowDelay) + "\n";
        return writeProgram(exePath, script);
    }
    [[nodiscard]] bool startWindowOurselves()
    {
        FWindow.start(QStringLiteral(FAKE_ANYDESK_WINDOW), {QStringLiteral("0")});
        return QTest::qWaitFor([] { return anyDeskWindowShown(); }, 20000);
    }
    QStringList calls() const { return lines(FFolder + QStringLiteral("calls.txt")); }
    QString addressFile() const { return launcherDir() + QStringLiteral("temp/a.txt"); }
    QByteArray identityCommand(const QString& exe) const
    {
        QByteArray command = exe.toUtf8() + "  --get-id ";
        if (!addressFile().contains(u'%'))
            command += " > " + quoted(addressFile()).toUtf8();
        return command;
    }
    QByteArray log() const { return readAll(launcherDir() + QStringLiteral("loganydesk.txt")); }

    QTemporaryDir FRoot;
    QString FFolder;
    QProcess FWindow;
};

void TestRemoteAnyDesk::connectReadsTheAddress_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("output"); // what the fake prints for --get-id
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("staleFile");
    QTest::addColumn<bool>("neverEnds"); // --get-id does not end: the time limit ends it

    QTest::newRow("already running: not started again")
        << "linux" << true << QByteArray("123456789") << QByteArray("123456789") << false << false;
    QTest::newRow("window after 300 ms, line break trimmed")
        << "linux" << false << QByteArray("987 654 321\\r\\n") << QByteArray("987 654 321") << false << false;
    QTest::newRow("blanks and line breaks around the address")
        << "linux" << true << QByteArray("  42\\n\\n") << QByteArray("42") << false << false;
    QTest::newRow("no address: logged, nothing sent")
        << "linux" << true << QByteArray() << QByteArray() << false << false;
    QTest::newRow("an earlier request's address is not sent again")
        << "linux" << true << QByteArray() << QByteArray() << true << false;
    QTest::newRow("windows program: already running")
        << "windows" << true << QByteArray("123456789") << QByteArray("123456789") << false << false;
    QTest::newRow("identity command never ends: ended, logged, nothing sent")
        << "linux" << true << QByteArray() << QByteArray() << false << true;
    QTest::newRow("windows program: started")
        << "windows" << false << QByteArray("42\\r\\n") << QByteArray("42") << false << false;
}

void TestRemoteAnyDesk::connectReadsTheAddress()
{
    QFETCH(QString, system);
    QFETCH(bool, running);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, address);
    QFETCH(bool, staleFile);
    QFETCH(bool, neverEnds);
    const QString exe = programs(system).AnyDesk().Exe;
    QVERIFY(installFake(FFolder + exe, output, 300, neverEnds));
    if (neverEnds)
        os::setCommandTimeLimitMsForTests(3000);
    if (running)
        QVERIFY(startWindowOurselves());
    if (staleFile) {
        QVERIFY(QDir().mkpath(launcherDir() + QStringLiteral("temp")));
        QVERIFY(writeAll(addressFile(), "555666777\r\n"));
    }
    QStringList sent;
    TnParvilonAnyDesk connector(programs(system));
    connector.SetDoNotificacao(
        std::make_shared<std::function<void(const QString&)>>([&](const QString& t) { sent << t; }));

    connector.Conectar(QStringLiteral("ip=10.0.0.1"));

    QCOMPARE(calls(), (running ? QStringList{"--get-id"} : QStringList{"", "--get-id"}));
    QByteArray expected = running ? QByteArray() : "abrindo: " + (FFolder + exe).toUtf8() + "\r\n";
    expected += identityCommand(exe) + "\r\n";
    // Read from the pipe, the output is the address as printed, in the log's line breaks.
    const QByteArray printed = addressFile().contains(u'%')
        ? QByteArray(output).replace("\\r\\n", "\n").replace("\\n", "\n").replace("\n", "\r\n")
        : QByteArray();
    expected += address.isEmpty() ? QByteArray("ERRO - NAO PODE OBTER ENDERECO\r\n")
                                  : printed + "\r\nEndere\xe7o anydesk cliente: " + address + "\r\n";
    if (neverEnds)
        expected += "\r\nComando encerrado por n\xe3o terminar em 3 segundos.\r\n";
    QCOMPARE(log(), expected);
    QCOMPARE(sent, address.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(kSentPrefix + address)});
}

void TestRemoteAnyDesk::windowNeverAppearing()
{
    QVERIFY(installFake(FFolder + QStringLiteral("anydesk"), "123", -1));
    QStringList sent;
    TnParvilonAnyDesk connector;
    connector.SetDoNotificacao(
        std::make_shared<std::function<void(const QString&)>>([&](const QString& t) { sent << t; }));
    try {
        connector.Conectar(QString());
        QFAIL("no error raised");
    } catch (const EParvilonError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Não foi possível iniciar o Any Desk."));
    }
    QCOMPARE(calls(), QStringList{""});
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("loganydesk.txt")));
    QVERIFY(!QFile::exists(addressFile()));
    QCOMPARE(sent, QStringList());
}

void TestRemoteAnyDesk::entryPointReadsTheAddressWithoutCallback()
{
    // Without a callback the connector has nobody to send to: the address is only logged.
    QVERIFY(installFake(FFolder + QStringLiteral("anydesk"), "123456789", 0));
    QVERIFY(startWindowOurselves());
    TnParvilonUtils::ConectarVNC(QStringLiteral("anydesk"), QStringLiteral("ip=10.0.0.1"));
    QCOMPARE(calls(), QStringList{"--get-id"});
    const QByteArray printed = addressFile().contains(u'%') ? QByteArray("123456789") : QByteArray();
    QCOMPARE(log(),
             identityCommand(QStringLiteral("anydesk")) + "\r\n" + printed
                 + "\r\nEndere\xe7o anydesk cliente: 123456789\r\n");
}

void TestRemoteAnyDesk::chatRequestSendsTheAddress()
{
    QVERIFY(installFake(FFolder + QStringLiteral("anydesk"), "123456789", 0));
    QVERIFY(startWindowOurselves());
    QStringList scripts;
    // The address field means nothing to AnyDesk, whatever it holds.
    TnAssistenciaRemota::ConectarAtendente(
        {QStringLiteral("ConnectRemoteAttendantListening"), QStringLiteral("$(touch x)"), QStringLiteral("anydesk")},
        [&](const QString& s) { scripts << s; },
        [&](const QString& q) {
            // AnyDesk asks the user itself.
            scripts << QStringLiteral("asked: ") + q;
            return false;
        });
    QCOMPARE(scripts,
             (QStringList{QStringLiteral("notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);"),
                          QStringLiteral("sendInteractionToAttendant(\"") + QString::fromUtf8(kSentPrefix)
                              + QStringLiteral("123456789\")")}));
}

void TestRemoteAnyDesk::notFoundEndsSilently()
{
    QVERIFY(QFile::remove(launcherDir() + QStringLiteral("pathanydesk.txt")));
    QTemporaryDir nothing;
    ScopedPath path(nothing.path(), ScopedPath::Only);
    DialogAnswerer answerer({DialogAnswerer::pressOk(), DialogAnswerer::cancel()});
    QStringList sent;
    TnParvilonAnyDesk connector;
    connector.SetDoNotificacao(
        std::make_shared<std::function<void(const QString&)>>([&](const QString& t) { sent << t; }));

    connector.Conectar(QStringLiteral("ip=10.0.0.1"));

    QCOMPARE(
        answerer.shown,
        (QStringList{
            QStringLiteral("box: Será necessário informar a localização do aplicativo \"AnyDesk\" em seu computador."),
            QStringLiteral("dialog: Selecione o executável do software \"AnyDesk\"")}));
    QCOMPARE(sent, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("loganydesk.txt")));
    QVERIFY(!QFile::exists(addressFile()));
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("pathanydesk.txt")));
}

void TestRemoteAnyDesk::launcherFolderIsACandidate()
{
    QVERIFY(QFile::remove(launcherDir() + QStringLiteral("pathanydesk.txt")));
    QVERIFY(installFake(launcherDir() + QStringLiteral("anydesk"), "123456789", 0));
    QVERIFY(startWindowOurselves());
    QTemporaryDir nothing;
    ScopedPath path(nothing.path(), ScopedPath::Only);
    DialogAnswerer answerer;

    TnParvilonUtils::ConectarVNC(QStringLiteral("anydesk"), QString());

    QCOMPARE(answerer.shown, QStringList());
    QCOMPARE(lines(launcherDir() + QStringLiteral("calls.txt")), QStringList{"--get-id"});
    QVERIFY(log().endsWith("Endere\xe7o anydesk cliente: 123456789\r\n"));
}

void TestRemoteAnyDesk::typedProgramNameIsTakenAsItIs()
{
    FakeHelper anydesk(QStringLiteral("anydesk"));
    QVERIFY(anydesk.ok());
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.filePath(QStringLiteral("pathanydesk.txt"));
    QString filter;
    // The program's own name typed without an extension; a dialog that refuses it is closed.
    const DialogAnswerer::Action typeTheName = [&](QWidget* w) {
        filter = static_cast<QFileDialog*>(w)->nameFilters().value(0);
        DialogAnswerer::chooseFile(anydesk.exePath())(w);
        if (w->isVisible())
            static_cast<QDialog*>(w)->reject();
    };
    DialogAnswerer answerer({DialogAnswerer::pressOk(), typeTheName});

    const QString folder =
        TnParvilonUtils::PegarPathPasta({}, cache, QStringLiteral("AnyDesk"), QStringLiteral("anydesk"));

    QCOMPARE(answerer.shown.size(), 2);
    QCOMPARE(filter, QStringLiteral("anydesk (*)"));
    QCOMPARE(folder, anydesk.folder());
    QCOMPARE(readAll(cache), anydesk.folder().toUtf8() + "\r\n");
}

QTEST_MAIN(TestRemoteAnyDesk)
#include "tst_remote_anydesk.moc"
