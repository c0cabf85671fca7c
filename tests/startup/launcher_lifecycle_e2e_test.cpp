// How the real launcher ends when it does not end by its own close: on the system's signals,
// and when its display goes away. What a normal close keeps must be kept, and nothing the run
// made may stay behind.

#include "launcher_fixture.h"
#include "storing_service.h"

#include <QDirIterator>
#include <QUrl>

#include <csignal>

using launcher::Launcher;
using launcher::StoringService;
using test_support::DevServer;

namespace {

bool AskAsAttendant(const DevServer& server, const QString& action)
{
    return server.SendAsAttendant(launcher::kSampleUserChat, {{"action", action}}) == 200;
}

QStringList Screenshots(const Launcher& app)
{
    return QDir(app.Folder() + "/temp/Parvilon_screenshots").entryList(QDir::Files);
}

// Opens the chat against `server` and has the attendant ask for a screenshot; true once its
// file is in the screenshots folder.
bool ChatWithScreenshot(Launcher& app, const DevServer& server, const QProcessEnvironment& env = {})
{
    app.Start(launcher::SampleUserKeys(server.Address()), env);
    if (!server.WaitForEvent("chat-connected " + launcher::kSampleUserChat, 60000)
        || !AskAsAttendant(server, "screenshot"))
        return false;
    return QTest::qWaitFor([&] { return !Screenshots(app).isEmpty(); }, 60000)
        && server.WaitForEventStarting("page-call enabledButton(", 60000);
}

} // namespace

class LauncherLifecycleE2ETest : public QObject {
    Q_OBJECT

private slots:
    void signalKeepsTheServicePagesStores_data();
    void signalKeepsTheServicePagesStores();
    void signalEndsTheChatAsAClose();
    void signalWhileTheServiceKindShowsOpensNothing();
    void displayLossRemovesTheScreenshots();
    void noDisplaySaysSoInPortuguese();
    void freshUserLeavesNothingInTheHomeFolder();
    void latin1NameReachesTheServiceAsUtf8();
    void vncServerHoldsOnlyItsStandardStreamsAndEndsWithASignal();
};

void LauncherLifecycleE2ETest::signalKeepsTheServicePagesStores_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM, as at a logout") << int(SIGTERM) << 143;
    QTest::newRow("SIGINT, as from a terminal") << int(SIGINT) << 130;
    QTest::newRow("SIGHUP, its terminal gone") << int(SIGHUP) << 129;
}

void LauncherLifecycleE2ETest::signalKeepsTheServicePagesStores()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    StoringService service;
    Launcher app;
    QVERIFY(
        !launcher::OpenServicePage(app, launcher::SampleUserKeys(service.Address()), "listar", launcher::kListarTitle)
             .isEmpty());
    // The cookie and the value are in the engine (the page's next request carries the cookie);
    // by itself the engine would write them to disk only some seconds later.
    QVERIFY(service.WaitFor("/stored?servico=sim servico=sim"));
    QVERIFY(app.Running());
    ::kill(pid_t(app.Pid()), signal);
    QCOMPARE(app.WaitForExit(), exitCode);

    QVERIFY(
        !launcher::OpenServicePage(app, launcher::SampleUserKeys(service.Address()), "listar", launcher::kListarTitle)
             .isEmpty());
    QVERIFY2(service.WaitFor("/seen?servico=sim servico=sim"), qPrintable(service.Requests().join('\n')));
    QCOMPARE(app.CloseAndWaitForExit(launcher::kListarTitle), 0);
}

void LauncherLifecycleE2ETest::signalEndsTheChatAsAClose()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    QVERIFY(ChatWithScreenshot(app, server));
    // A call is open: a close by the user would ask first; the system's end asks nothing.
    QVERIFY(AskAsAttendant(server, "open-call"));
    QVERIFY(server.WaitForEventStarting("page-call buildRemoteButton(", 60000));
    ::kill(pid_t(app.Pid()), SIGTERM);
    QCOMPARE(app.WaitForExit(), 143);
    QCOMPARE(Screenshots(app), QStringList());
    // The page was closed as by a close: its rating was confirmed.
    QVERIFY(server.WaitForEvent("page-event rating-confirm clicked"));
}

// The box that names the service kind comes before the window: an end asked meanwhile ends the
// run there.
void LauncherLifecycleE2ETest::signalWhileTheServiceKindShowsOpensNothing()
{
    StoringService service;
    Launcher app;
    app.Start(launcher::SampleUserKeys(service.Address()) + QStringList{"-servico_tipo", "listar"});
    QVERIFY2(!app.WaitForNewWindow().isEmpty(), "the service kind's box did not show");
    ::kill(pid_t(app.Pid()), SIGTERM);
    QCOMPARE(app.WaitForExit(), 143);
    QCOMPARE(service.Requests(), QStringList());
}

void LauncherLifecycleE2ETest::displayLossRemovesTheScreenshots()
{
    // A display of this test's own, so that it can go away under the launcher.
    QProcess xvfb;
    test_support::EndWithTheTest(xvfb);
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QVERIFY(xvfb.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return xvfb.canReadLine(); }, 30000));
    const QString display = ":" + QString::fromUtf8(xvfb.readLine()).trimmed();

    DevServer server;

    QVERIFY(server.Start());
    Launcher app;
    QProcessEnvironment env;
    env.insert("DISPLAY", display);
    QVERIFY(ChatWithScreenshot(app, server, env));
    xvfb.terminate();
    QVERIFY(xvfb.waitForFinished(30000));
    QCOMPARE(app.WaitForExit(), 1);
    QCOMPARE(Screenshots(app), QStringList());
}

void LauncherLifecycleE2ETest::noDisplaySaysSoInPortuguese()
{
    Launcher app;
    QProcess run;
    test_support::EndWithTheTest(run);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":65000");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    run.setProcessEnvironment(env);
    run.start(app.Folder() + "/PParvilonApp", launcher::SampleUserKeys("127.0.0.1:1"));
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    const QString said = QString::fromUtf8(run.readAllStandardError());
    QVERIFY2(said.contains("não há uma tela (sessão gráfica) disponível"), qPrintable(said));
}

// The files of a run as a user who never ran the launcher: the page, a file dialog cancelled,
// a screenshot, the close. Everything stays in the launcher's data folder.
void LauncherLifecycleE2ETest::freshUserLeavesNothingInTheHomeFolder()
{
    QTemporaryDir home;
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    QProcessEnvironment env;
    env.insert("HOME", home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(name, QString());
    QVERIFY(ChatWithScreenshot(app, server, env));
    const QStringList before = launcher::VisibleWindowsOf(app.Pid());
    QVERIFY(AskAsAttendant(server, "file"));
    const QString dialog = app.WaitForNewWindow(before);
    QVERIFY2(!dialog.isEmpty(), "the file dialog did not show");
    launcher::PressKey(dialog, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!launcher::VisibleWindowsOf(app.Pid()).contains(dialog), 30000);
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);

    QStringList left;
    QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next().mid(home.path().size());
    QCOMPARE(left, QStringList());
    // What the toolkit and the engine keep for the user is with the launcher's files.
    QVERIFY(QFileInfo::exists(app.Folder() + "/engine_chrome/toolkit"));
}

// A host that writes its 8-bit code page: the name's bytes are Latin-1, not UTF-8.
void LauncherLifecycleE2ETest::latin1NameReachesTheServiceAsUtf8()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    QProcess run;
    test_support::EndWithTheTest(run);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.setWorkingDirectory(app.Folder());
    run.start("/bin/sh",
              {"-c",
               "exec \"$0\" -Url \"$1\" -IDAplicativo 42 -Name \"$(printf 'Jo\\343o Ant\\364nio Silva')\" "
               "-Email maria@example.com -OrganizationCodeReference ORG7",
               app.Folder() + "/PParvilonApp", "http://" + server.Address()});
    QVERIFY(run.waitForStarted());
    QVERIFY2(server.WaitForEventStarting(
                 "request GET /ChatWidget/Login/42?Name=Jo%C3%A3o%20Ant%C3%B4nio%20Silva&Email=", 60000),
             qPrintable(server.Events().join('\n')));
    QVERIFY(QTest::qWaitFor([&] { return !launcher::WindowsTitled(launcher::kChatTitle).isEmpty(); }, 30000));
    launcher::CloseWindow(launcher::WindowsTitled(launcher::kChatTitle).value(0));
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
}

// The VNC server the chat starts, here a stand-in first on PATH that lists what it holds.
void LauncherLifecycleE2ETest::vncServerHoldsOnlyItsStandardStreamsAndEndsWithASignal()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    const QString helper = app.Folder() + "/fakebin/x11vnc";
    const QString listing = app.Folder() + "/x11vnc-descriptors";
    QFile script(helper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    const QString calls = app.Folder() + "/x11vnc-calls";
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + calls
                  + "'\ncase \"$*\" in *'-R stop'*) exit 0;; esac\n"
                    // Its log says the connection was made, as x11vnc's does.
                    "prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && printf 'screen setup finished\\nclient "
                    "progressed=1 in 0/1\\n' > \"$a\"; prev=$a; done\n"
                    "exec > '"
                  + listing + ".tmp'\nls -l /proc/$$/fd\nexec > /dev/null\nmv '" + listing + ".tmp' '" + listing
                  + "'\n")
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    app.Start(launcher::SampleUserKeys(server.Address()));
    QVERIFY(server.WaitForEvent("chat-connected " + launcher::kSampleUserChat, 60000));
    const QStringList before = launcher::VisibleWindowsOf(app.Pid());
    QVERIFY(AskAsAttendant(server, "vnc"));
    const QString consent = app.WaitForNewWindow(before);
    QVERIFY2(!consent.isEmpty(), "the remote-control question did not show");
    launcher::Xdotool({"windowfocus", "--sync", consent});
    launcher::Xdotool({"key", "--clearmodifiers", "alt+p"});
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(listing); }, 60000), "the VNC server was not started");

    QFile in(listing);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QStringList held;
    for (const QString& line : QString::fromUtf8(in.readAll()).split('\n')) {
        const qsizetype arrow = line.indexOf(" -> ");
        if (arrow < 0 || line.mid(arrow + 4) == helper)
            continue;
        held << line.left(arrow).section(' ', -1);
    }
    held.sort();
    QCOMPARE(held, (QStringList{"0", "1", "2"}));

    // The system's end closes the chat as a close does: the server is told to stop.
    ::kill(pid_t(app.Pid()), SIGTERM);
    QCOMPARE(app.WaitForExit(), 143);
    QFile record(calls);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QVERIFY2(record.readAll().contains("-norc -R stop"), "the VNC server was not stopped");
}

QTEST_GUILESS_MAIN(LauncherLifecycleE2ETest)
#include "launcher_lifecycle_e2e_test.moc"
