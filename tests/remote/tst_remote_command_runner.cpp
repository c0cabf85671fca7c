// The console command runner's time limit as the connectors' logs see it, and the locator's
// refusal of a folder the runner cannot work in.

#include "nComandoConsole_U.h"
#include "nParvilonClasses_U.h"
#include "nProgramasRemotos_U.h"
#include "remote_fixture.h"

#include <QTest>

using namespace remote_test;

class TestRemoteCommandRunner : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { os::setCommandTimeLimitMsForTests(60000); }
    void helperPastTheTimeLimitIsEndedAndTheOutputSaysSo();
    void chosenFolderWithColonIsRefusedAndNotCached();
};

void TestRemoteCommandRunner::helperPastTheTimeLimitIsEndedAndTheOutputSaysSo()
{
    QCOMPARE(os::commandTimeLimitMs(), 60000);
    FakeHelper helper(QStringLiteral("server.exe"));
    QVERIFY(helper.ok());
    QVERIFY(writeAll(helper.folder() + QStringLiteral("stuck.exe"),
                     "#!/bin/sh\necho stuck helper output\nexec sleep 600\n"));
    QFile::setPermissions(helper.folder() + QStringLiteral("stuck.exe"), QFile::ReadOwner | QFile::ExeOwner);

    os::setCommandTimeLimitMsForTests(3000);
    QCOMPARE(TnParvilonUtils::GetDosOutput(QStringLiteral("stuck.exe"), helper.folder()),
             QStringLiteral("stuck helper output\n\r\nComando encerrado por não terminar em 3 segundos.\r\n"));
    // A command that ends in time gives its output alone.
    QCOMPARE(TnParvilonUtils::GetDosOutput(QStringLiteral("server.exe a"), helper.folder()),
             QStringLiteral("fake server.exe output\n"));
}

void TestRemoteCommandRunner::chosenFolderWithColonIsRefusedAndNotCached()
{
    FakeHelper helper(QStringLiteral("vncserver.exe"), QString(), QStringLiteral("VNC:Server"));
    QVERIFY(helper.ok());
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.path() + QStringLiteral("/pathvnc.txt");
    {
        DialogAnswerer answerer(
            {DialogAnswerer::pressOk(), DialogAnswerer::chooseFile(helper.exePath()), DialogAnswerer::pressOk()});
        QCOMPARE(
            TnParvilonUtils::PegarPathPasta({}, cache, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe")),
            QString());
        QCOMPARE(answerer.shown.size(), 3);
        QCOMPARE(answerer.shown.last(),
                 QStringLiteral("box: O aplicativo \"Real VNC\" não pode ser executado da pasta \"%1\": o nome da "
                                "pasta não pode conter \":\". Instale-o em outra pasta.")
                     .arg(helper.folder()));
        QVERIFY(!QFile::exists(cache));
    }

    // Named in the cache by hand, it is not taken either: the user is asked again.
    QVERIFY(writeAll(cache, helper.folder().toUtf8() + "\r\n"));
    DialogAnswerer again({DialogAnswerer::pressOk(), DialogAnswerer::cancel()});
    QCOMPARE(TnParvilonUtils::PegarPathPasta({}, cache, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe")),
             QString());
    QCOMPARE(again.shown.size(), 2);
    QVERIFY(helper.calls().isEmpty());
}

QTEST_MAIN(TestRemoteCommandRunner)
#include "tst_remote_command_runner.moc"
