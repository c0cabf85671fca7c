// The single-instance test of the real launcher under a window manager: a second launch of the
// same kind brings the open window back instead of opening another.

#include "launcher_fixture.h"

using launcher::Launcher;
using test_support::DevServer;

namespace {

QStringList ChatKeys(const QString& url) { return {"-Url", url, "-token", "TK123"}; }

// The window manager's view of a window: mapped and not hidden (minimised).
bool ShownNormally(const QString& window)
{
    const QStringList state = launcher::Run("xprop", {"-id", window, "_NET_WM_STATE", "WM_STATE"});
    const QString all = state.join('\n');
    return !all.contains("_NET_WM_STATE_HIDDEN") && all.contains("Normal");
}

// Qt replaces a window's native id once after it first shows: look it up again when acting on it.
QString ChatWindow() { return launcher::WindowsTitled(launcher::kChatTitle).value(0); }

} // namespace

class LauncherSingleInstanceE2ETest : public QObject {
    Q_OBJECT

private slots:
    void secondChatLaunchRestoresTheMinimisedWindow();
};

void LauncherSingleInstanceE2ETest::secondChatLaunchRestoresTheMinimisedWindow()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher first;
    first.Start(ChatKeys(server.Address()));
    QVERIFY(QTest::qWaitFor([&] { return !ChatWindow().isEmpty() || !first.Running(); }, 30000));
    QVERIFY2(QTest::qWaitFor([&] { return ShownNormally(ChatWindow()); }, 30000), "the chat window did not show");
    // The chat page is up (its script has started) before the user minimises the window.
    QVERIFY(server.WaitForEvent("page-load /ChatWidget/Login/TK123"
                                "&StayConnected=false&EmptySubject=false&StartChat=false"));

    const QString window = ChatWindow();
    launcher::Xdotool({"windowminimize", "--sync", window});
    QVERIFY2(QTest::qWaitFor([&] { return !ShownNormally(window); }, 30000), "the window did not minimise");

    Launcher second;
    second.Start(ChatKeys(server.Address()));
    QCOMPARE(second.WaitForNewWindow(), QString());
    QCOMPARE(second.WaitForExit(), 0);
    QCOMPARE(second.Opened(), QStringList());

    QVERIFY2(QTest::qWaitFor([&] { return ShownNormally(window); }, 30000), "the window was not restored");
    // One chat window, the first launch's, in front.
    QTRY_COMPARE_WITH_TIMEOUT(launcher::WindowsTitled(launcher::kChatTitle).size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(launcher::Xdotool({"getactivewindow"}).value(0), ChatWindow(), 30000);
    QVERIFY(launcher::VisibleWindowsOf(first.Pid()).contains(ChatWindow()));
}

QTEST_GUILESS_MAIN(LauncherSingleInstanceE2ETest)
#include "launcher_single_instance_e2e_test.moc"
