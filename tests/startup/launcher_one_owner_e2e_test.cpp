// Launches on one engine folder: the first one owns it and the later ones, of any kind, hand
// their request to it, so that the engine's stores are only ever used by one process.

#include "launcher_fixture.h"
#include "storing_service.h"

#include <csignal>
#include <memory>
#include <vector>

using launcher::Launcher;
using launcher::StoringService;
using test_support::DevServer;

namespace {

QStringList ChatKeys(const QString& address) { return {"-Url", address, "-token", "TK123"}; }

// Another launch of the program in the same folder as `app`, as the host would start it.
std::unique_ptr<QProcess> LaunchBeside(const Launcher& app, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    test_support::EndWithTheTest(*process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", app.Folder() + "/fakebin:" + env.value("PATH"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(app.Folder());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(app.Folder() + "/PParvilonApp", arguments);
    return process;
}

// The exit code of a launch, -1 when it did not end in time or crashed.
int ExitCode(QProcess& process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(90000))
        return -1;
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

class LauncherOneOwnerE2ETest : public QObject {
    Q_OBJECT

private slots:
    void launchesTogetherGiveOneChatWindow();
    void servicePageOpensInTheChatsProcess();
    void chatAndServicePageKeepTheirStores_data();
    void chatAndServicePageKeepTheirStores();
};

void LauncherOneOwnerE2ETest::launchesTogetherGiveOneChatWindow()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher folder;
    // Ten at once, as a host that starts the chat again while the first is still starting.
    std::vector<std::unique_ptr<QProcess>> launches;
    for (int i = 0; i < 10; ++i)
        launches.push_back(LaunchBeside(folder, ChatKeys(server.Address())));
    for (auto& launch : launches)
        QVERIFY(launch->waitForStarted());

    // Whichever took the folder first owns it; every other one hands over and ends with 0.
    auto ended = [&] {
        int count = 0;
        for (auto& launch : launches)
            count += launch->state() == QProcess::NotRunning ? 1 : 0;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 9, 120000);
    QProcess* owner = nullptr;
    for (auto& launch : launches) {
        if (launch->state() != QProcess::NotRunning)
            owner = launch.get();
        else
            QCOMPARE(ExitCode(*launch), 0);
    }
    QVERIFY(owner != nullptr);

    QVERIFY(server.WaitForEvent("page-load /ChatWidget/Login/TK123"
                                "&StayConnected=false&EmptySubject=false&StartChat=false",
                                60000));
    QTRY_COMPARE_WITH_TIMEOUT(launcher::WindowsTitled(launcher::kChatTitle).size(), 1, 30000);
    const QString window = launcher::WindowsTitled(launcher::kChatTitle).value(0);
    QVERIFY(launcher::VisibleWindowsOf(owner->processId()).contains(window));
    launcher::CloseWindow(window);
    QCOMPARE(ExitCode(*owner), 0);
}

void LauncherOneOwnerE2ETest::servicePageOpensInTheChatsProcess()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher chat;
    chat.Start(ChatKeys(server.Address()));
    QVERIFY(server.WaitForEvent("page-load /ChatWidget/Login/TK123"
                                "&StayConnected=false&EmptySubject=false&StartChat=false",
                                60000));
    const QStringList before = launcher::VisibleWindowsOf(chat.Pid());

    auto listar = LaunchBeside(chat, launcher::Keys(server.Address()) + QStringList{"-servico_tipo", "listar"});
    QCOMPARE(ExitCode(*listar), 0);
    // The service kind's box, then the page, both in the chat's process.
    const QString kindBox = chat.WaitForNewWindow(before);
    QVERIFY2(!kindBox.isEmpty(), "the service kind's box did not show in the owner");
    launcher::PressKey(kindBox, "Return");
    QVERIFY(server.WaitForEvent("request GET /api/servicos/listar?token=TK123&isBrenhal=true/", 60000));
    QTRY_VERIFY_WITH_TIMEOUT(
        launcher::VisibleWindowsOf(chat.Pid()).contains(launcher::WindowsTitled(launcher::kListarTitle).value(0)),
        30000);

    // Both close as a person closes them; the process ends with the last one.
    launcher::CloseWindow(launcher::WindowsTitled(launcher::kListarTitle).value(0));
    QTRY_COMPARE_WITH_TIMEOUT(launcher::WindowsTitled(launcher::kListarTitle).size(), 0, 30000);
    QVERIFY(chat.Running());
    QCOMPARE(chat.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void LauncherOneOwnerE2ETest::chatAndServicePageKeepTheirStores_data()
{
    QTest::addColumn<int>("signal"); // 0: the user closes both windows
    QTest::addColumn<int>("exitCode");
    QTest::newRow("both windows closed together") << 0 << 0;
    QTest::newRow("SIGTERM with both windows open") << int(SIGTERM) << 143;
}

// Each page stores a cookie and a localStorage value, both in the one process of the folder.
void LauncherOneOwnerE2ETest::chatAndServicePageKeepTheirStores()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    StoringService service;
    const QStringList listarKeys = launcher::Keys(service.Address()) + QStringList{"-servico_tipo", "listar"};
    Launcher chat;
    chat.Start(ChatKeys(service.Address()));
    QVERIFY(service.WaitFor("/stored?chat=sim chat=sim"));
    const QStringList before = launcher::VisibleWindowsOf(chat.Pid());

    auto listar = LaunchBeside(chat, listarKeys);
    QCOMPARE(ExitCode(*listar), 0);
    const QString kindBox = chat.WaitForNewWindow(before);
    QVERIFY2(!kindBox.isEmpty(), "the service kind's box did not show in the owner");
    launcher::PressKey(kindBox, "Return");
    // The service page sees the chat's value and cookie: both pages are in the engine now.
    QVERIFY2(service.WaitFor("/stored?chat=sim&servico=sim chat=sim; servico=sim"),
             qPrintable(service.Requests().join('\n')));
    QString page;
    QTRY_VERIFY_WITH_TIMEOUT(launcher::VisibleWindowsOf(chat.Pid())
                                 .contains(page = launcher::WindowsTitled(launcher::kListarTitle).value(0)),
                             30000);
    const QString chatWindow = launcher::WindowsTitled(launcher::kChatTitle).value(0);
    QVERIFY(launcher::VisibleWindowsOf(chat.Pid()).contains(chatWindow));

    if (signal == 0) {
        launcher::CloseWindow(chatWindow);
        launcher::CloseWindow(page);
    } else {
        ::kill(pid_t(chat.Pid()), signal);
    }
    QCOMPARE(chat.WaitForExit(), exitCode);

    // The next run, a service page: its page's request carries both cookies, and its script
    // finds both values before it stores its own.
    service.ForgetRequests();
    QVERIFY(!launcher::OpenServicePage(chat, launcher::Keys(service.Address()), "listar", launcher::kListarTitle)
                 .isEmpty());
    QVERIFY2(service.WaitFor("/api/servicos/listar?token=TK123&isBrenhal=true/ chat=sim; servico=sim"),
             qPrintable(service.Requests().join('\n')));
    QVERIFY2(service.WaitFor("/seen?chat=sim&servico=sim "), qPrintable(service.Requests().join('\n')));
    QCOMPARE(chat.CloseAndWaitForExit(launcher::kListarTitle), 0);
}

QTEST_GUILESS_MAIN(LauncherOneOwnerE2ETest)
#include "launcher_one_owner_e2e_test.moc"
