// The real launcher on the paths that open no window of their own: hand-offs to the default
// browser, required keys, the Internet Explorer minimum and the action log.

#include "launcher_fixture.h"

#include <QRegularExpression>

using launcher::Launcher;

namespace {

// Dialogs without a title of their own carry the program's name.
const QString ProgramTitle = QStringLiteral("PParvilonApp");

} // namespace

class LauncherHandoffE2ETest : public QObject {
    Q_OBJECT

private slots:
    void chatHandOffTakesValuesAsGivenWithoutMessage();
    void serviceHandOffShowsKindThenOpensWithoutHostFlag_data();
    void serviceHandOffShowsKindThenOpensWithoutHostFlag();
    void serviceLaunchShowsKindThenError_data();
    void serviceLaunchShowsKindThenError();
    void oneBoxThenNoWindow_data();
    void oneBoxThenNoWindow();
    void actionLog_data();
    void actionLog();
};

void LauncherHandoffE2ETest::chatHandOffTakesValuesAsGivenWithoutMessage()
{
    Launcher app;
    app.Start({"-Url", "127.0.0.1:9", "-IDAplicativo", "app 1", "-Name", "Maria da Silva", "-abrir_browser", "true"});
    QCOMPARE(app.WaitForNewWindow(), QString());
    QCOMPARE(app.WaitForExit(), 0);
    QCOMPARE(app.Opened(),
             QStringList{"http://127.0.0.1:9/ChatWidget/Login/app 1?Name=Maria da Silva"
                         "&Email=&OrganizationCodeReference="
                         "&StayConnected=false&EmptySubject=false&StartChat=false"});
}

void LauncherHandoffE2ETest::serviceHandOffShowsKindThenOpensWithoutHostFlag_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("novo") << "novo";
    QTest::newRow("listar") << "listar";
}

void LauncherHandoffE2ETest::serviceHandOffShowsKindThenOpensWithoutHostFlag()
{
    QFETCH(QString, kind);

    Launcher app;
    app.Start(launcher::Keys("127.0.0.1:9") + QStringList{"-servico_tipo", kind, "-abrir_browser", "true"});
    QVERIFY2(app.Answer(ProgramTitle, "Return"), "the service kind's box did not show");
    QCOMPARE(app.WaitForExit(), 0);
    QCOMPARE(app.Opened(), QStringList{"http://127.0.0.1:9/api/servicos/" + kind + "?token=TK123"});
}

void LauncherHandoffE2ETest::serviceLaunchShowsKindThenError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QStringList missingKey = launcher::Keys("127.0.0.1:9");
    missingKey.remove(missingKey.indexOf("-OrganizationCodeReference"), 2);
    QTest::newRow("required key missing: the error leaves the dispatch, exit code 1")
        << QStringList{"-servico_tipo", "novo"} + missingKey << 1;
    // The request's own error guard shows it: the dispatch ends normally.
    QTest::newRow("Internet Explorer minimum not an integer: the conversion error, exit code 0")
        << launcher::Keys("127.0.0.1:9") + QStringList{"-servico_tipo", "novo", "-VersaoIEMinima", "onze"} << 0;
}

void LauncherHandoffE2ETest::serviceLaunchShowsKindThenError()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    Launcher app;
    app.Start(arguments);
    const QString kindBox = app.WaitForNewWindow();
    QVERIFY2(!kindBox.isEmpty(), "the service kind's box did not show");
    QCOMPARE(launcher::WindowName(kindBox), ProgramTitle);
    launcher::PressKey(kindBox, "Return");

    const QString errorBox = app.WaitForNewWindow({kindBox});
    QVERIFY2(!errorBox.isEmpty(), "the error box did not show");
    QVERIFY(launcher::WindowsTitled("Solicitação de Serviços").isEmpty());
    launcher::PressKey(errorBox, "Return");

    QCOMPARE(app.WaitForExit(), exitCode);
    QCOMPARE(app.Opened(), QStringList());
}

// The chat's parameter check, and the warning of a Windows too old for the engine: one box,
// answered with a key, then the run ends with no other window.
void LauncherHandoffE2ETest::oneBoxThenNoWindow_data()
{
    QTest::addColumn<QString>("product"); // the Windows product name the run sees, empty: not set
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("chat without its required keys: plain check")
        << "" << QStringList{"-Url", "127.0.0.1:9", "-Name", "Maria"} << "Return" << QStringList();
    QTest::newRow("chat without its required keys: debug mode in any letter case")
        << "" << QStringList{"-Url", "127.0.0.1:9", "-Name", "Maria", "-MODO_DEBUG", "TrUe"} << "Return"
        << QStringList();
    QTest::newRow("chat without its required keys: service kind in other letter case is a chat")
        << "" << QStringList{"-servico_tipo", "Novo"} << "Return" << QStringList();

    const QStringList chat{"-Url", "127.0.0.1:9", "-token", "TK1"};
    QTest::newRow("unsupported Windows: XP, chat, Yes: the chat address")
        << "Microsoft Windows XP" << chat << "Return"
        << QStringList{
               "http://127.0.0.1:9/ChatWidget/Login/TK1&StayConnected=false&EmptySubject=false&StartChat=false"};
    QTest::newRow("unsupported Windows: Vista, any service kind, Yes: the bare service address")
        << "Windows Vista" << QStringList{"-Url", "127.0.0.1:9", "-servico_tipo", "qualquer"} << "Return"
        << QStringList{"http://127.0.0.1:9"};
    QTest::newRow("unsupported Windows: XP, No: nothing") << "Windows XP" << chat << "Escape" << QStringList();
}

void LauncherHandoffE2ETest::oneBoxThenNoWindow()
{
    QFETCH(QString, product);
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);
    QFETCH(QStringList, opened);

    Launcher app;
    QProcessEnvironment env;
    if (!product.isEmpty())
        env.insert(QStringLiteral("PARVILON_TEST_PRODUCT_NAME"), product);
    app.Start(arguments, env);
    const QString box = app.WaitForNewWindow();
    QVERIFY2(!box.isEmpty(), "the box did not show");
    QCOMPARE(launcher::WindowName(box), ProgramTitle);
    launcher::PressKey(box, key);
    QCOMPARE(app.WaitForNewWindow({box}), QString());
    QCOMPARE(app.WaitForExit(), 0);
    QCOMPARE(app.Opened(), opened);
}

void LauncherHandoffE2ETest::actionLog_data()
{
    QTest::addColumn<bool>("tempFolder");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("with the temp folder: the hand-off is logged, its token masked") << true << 0;
    QTest::newRow("without it: an error box before anything opens, no folder made") << false << 1;
}

void LauncherHandoffE2ETest::actionLog()
{
    QFETCH(bool, tempFolder);
    QFETCH(int, exitCode);

    Launcher app;
    QFile switchFile(app.Folder() + "/logar_Parvilon");
    QVERIFY(switchFile.open(QIODevice::WriteOnly));
    switchFile.close();
    if (tempFolder)
        QVERIFY(QDir(app.Folder()).mkdir("temp"));

    app.Start(launcher::Keys("127.0.0.1:9") + QStringList{"-abrir_browser", "true"});
    const QString url = "http://127.0.0.1:9/ChatWidget/Login/TK123"
                        "&StayConnected=false&EmptySubject=false&StartChat=false";
    if (!tempFolder) {
        const QString errorBox = app.WaitForNewWindow();
        QVERIFY2(!errorBox.isEmpty(), "the error box did not show");
        launcher::PressKey(errorBox, "Return");
    }
    QCOMPARE(app.WaitForExit(), exitCode);
    QCOMPARE(app.Opened(), tempFolder ? QStringList{url} : QStringList());
    if (!tempFolder) {
        QVERIFY(!QFileInfo::exists(app.Folder() + "/temp"));
        return;
    }

    // The access token is a secret: the log masks it.
    QString logged = url;
    logged.replace("TK123", "***");
    QFile log(app.Folder() + "/temp/ParvilonLog.txt");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(log.readAll());
    const QRegularExpression expected("^\\d\\d\\D\\d\\d\\D\\d{4} \\d\\d\\D\\d\\d\\D\\d\\d - AbrirUrlNoBrowser "
                                      + QRegularExpression::escape(logged) + "\r\n$");
    QVERIFY2(expected.match(line).hasMatch(), qPrintable(line));
}

QTEST_GUILESS_MAIN(LauncherHandoffE2ETest)
#include "launcher_handoff_e2e_test.moc"
