// The real launcher in a headless Wayland session (sway with XWayland, a session bus of its own),
// with or without the desktop portal (WAYLAND_PORTAL=1): the chat opens on XWayland, a second
// launch leaves one chat window (natively too), a message sets the urgency hint, a screenshot ends in an uploaded
// picture of the compositor's screen or in the error box with the page's button back, and remote assistance by VNC says
// why it cannot run.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include "launcher_fixture.h"

using launcher::Launcher;
using test_support::DevServer;

namespace {

const QByteArray kButtonBack = "page-call enabledButton(\".screenshot-button\")";

bool PortalExpected() { return qEnvironmentVariable("WAYLAND_PORTAL") == QLatin1String("1"); }

// The chat's name at the service, as its page announced itself; empty until it has.
QString ChatName(const DevServer& server)
{
    for (const QString& event : server.Events())
        if (event.startsWith(QLatin1String("chat-connected ")))
            return event.mid(int(qstrlen("chat-connected ")));
    return {};
}

// Asks, as the attendant, for one of the page's requests (screenshot, vnc, ...).
bool AttendantAsks(const DevServer& server, const QString& chat, const test_support::FormFields& fields)
{
    return server.SendAsAttendant(chat, fields) == 200;
}

QStringList ChatWindowsOf(const Launcher& app)
{
    QStringList mine;
    const QStringList ofApp = launcher::VisibleWindowsOf(app.Pid());
    for (const QString& w : launcher::WindowsTitled(launcher::kChatTitle))
        if (ofApp.contains(w))
            mine << w;
    return mine;
}

// The launcher's one chat window, once a lookup sees exactly one. A single lookup walks every
// window of the server and can miss one while other clients create or destroy theirs.
QString OneChatWindowOf(const Launcher& app)
{
    QString window;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList windows = ChatWindowsOf(app);
            window = windows.size() == 1 ? windows.first() : QString();
            return !window.isEmpty();
        },
        30000);
    return window;
}

// The launcher's visible windows, once a lookup sees its chat window among them.
QStringList WindowsOfWithChat(const Launcher& app)
{
    const QString chat = OneChatWindowOf(app);
    QStringList windows;
    (void)QTest::qWaitFor(
        [&] {
            windows = launcher::VisibleWindowsOf(app.Pid());
            return !chat.isEmpty() && windows.contains(chat);
        },
        30000);
    return windows;
}

// Opens the chat; its name at the service once its page is connected, empty otherwise.
QString OpenChat(Launcher& app, const DevServer& server, const QProcessEnvironment& extra = {})
{
    app.Start(launcher::SampleUserKeys(server.Address()), extra);
    QString chat;
    (void)QTest::qWaitFor([&] { return !(chat = ChatName(server)).isEmpty() || !app.Running(); }, 60000);
    return chat;
}

// The uploaded screenshot's address, from the page's uploadFile call.
QString UploadedAddress(const DevServer& server)
{
    static const QRegularExpression call(QStringLiteral(R"re(^page-call uploadFile\("[^"]+\.jpg", "([^"]+)"\)$)re"));
    for (const QString& event : server.Events())
        if (const auto m = call.match(event); m.hasMatch())
            return m.captured(1);
    return {};
}

// A window of one strong colour, which a real picture of the screen shows.
class ColourWindow : public QWidget {
public:
    ColourWindow() { setWindowTitle(QStringLiteral("colour")); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(220, 20, 30)); }
};

double RedShare(const QImage& picture)
{
    qint64 red = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            const QColor c = picture.pixelColor(x, y);
            red += c.red() > 170 && c.green() < 80 && c.blue() < 90;
        }
    return double(red) / ((picture.height() / 4 + 1) * (picture.width() / 4 + 1));
}

} // namespace

class LauncherWaylandE2ETest : public QObject {
    Q_OBJECT

private slots:
    void chatRunsOnXWaylandAndASecondLaunchLeavesOneWindow();
    void screenshotIsUploadedOrEndsInTheErrorBox();
    void nativeWaylandWhenQtQpaPlatformSaysSo();
    void vncRemoteAssistanceSaysWhyItCannotRun();
};

void LauncherWaylandE2ETest::chatRunsOnXWaylandAndASecondLaunchLeavesOneWindow()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher first;
    const QString chat = OpenChat(first, server);
    QVERIFY(!chat.isEmpty());
    // An X client of XWayland: the window lookup of a second launch can see it.
    QVERIFY(!OneChatWindowOf(first).isEmpty());

    // A message asks for attention with the urgency hint, which the compositor reads from XWayland.
    QVERIFY(AttendantAsks(server, chat, {{"action", "message"}, {"text", "Bom dia"}}));
    QVERIFY(server.WaitForEvent(QStringLiteral("notify OnReceiveMessage")));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return launcher::Run("xprop", {"-id", ChatWindowsOf(first).value(0), "WM_HINTS"})
                .join(QLatin1Char('\n'))
                .contains("urgency hint bit is set");
        },
        30000));

    Launcher second;
    second.Start(launcher::SampleUserKeys(server.Address()));
    QCOMPARE(second.WaitForExit(), 0);
    QVERIFY(first.Running());
    // The second launch has ended, so any window it had opened has gone with it.
    QVERIFY(QTest::qWaitFor([] { return launcher::WindowsTitled(launcher::kChatTitle).size() == 1; }, 30000));
    QCOMPARE(first.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void LauncherWaylandE2ETest::screenshotIsUploadedOrEndsInTheErrorBox()
{
    DevServer server;
    QVERIFY(server.Start());
    ColourWindow colour;
    colour.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&colour, 30000));
    Launcher app;
    const QString chat = OpenChat(app, server);
    QVERIFY(!chat.isEmpty());
    const QStringList before = WindowsOfWithChat(app);
    QVERIFY(!before.isEmpty());

    QVERIFY(AttendantAsks(server, chat, {{"action", "screenshot"}}));
    if (PortalExpected()) {
        QString address;
        // Longer than the portal's own limit, plus the upload.
        QVERIFY2(QTest::qWaitFor([&] { return !(address = UploadedAddress(server)).isEmpty(); }, 60000),
                 qPrintable(server.Events().join(QLatin1Char('\n'))));
        QVERIFY(server.Events().contains(QString::fromUtf8(kButtonBack)));
        const QByteArray jpeg = server.Fetch(QUrl(address)).body;
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        const QImage picture = QImage::fromData(jpeg, "JPEG");
        // The compositor's whole output, and on it the window of this test (the chat window hides
        // for the picture, so the tiled test window fills the screen).
        QCOMPARE(picture.size(), QSize(1280, 800));
        QVERIFY2(RedShare(picture) > 0.5, qPrintable(QString::number(RedShare(picture))));
    } else {
        // No portal answers: the usual error box, the page's button back, nothing uploaded.
        QVERIFY2(server.WaitForEvent(QString::fromUtf8(kButtonBack), 30000),
                 qPrintable(server.Events().join(QLatin1Char('\n'))));
        const QString box = app.WaitForNewWindow(before);
        QVERIFY(!box.isEmpty());
        QVERIFY(launcher::WindowName(box) != launcher::kChatTitle);
        QVERIFY(UploadedAddress(server).isEmpty());
        QVERIFY(server.Events().filter(QRegularExpression(QStringLiteral("^upload "))).isEmpty());
        // Closed from its title bar: weston's headless backend has no keyboard to press OK with.
        launcher::CloseWindow(box);
        QTRY_VERIFY_WITH_TIMEOUT(!launcher::VisibleWindowsOf(app.Pid()).contains(box), 30000);
    }
    QVERIFY(!OneChatWindowOf(app).isEmpty());
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void LauncherWaylandE2ETest::nativeWaylandWhenQtQpaPlatformSaysSo()
{
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("weston"))
        QSKIP("weston's headless backend has no seat, and Qt 6.4's Wayland client then crashes in its text "
              "input as soon as the page takes the focus; desktops always have one");
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    QProcessEnvironment native;
    native.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    const QString chat = OpenChat(app, server, native);
    QVERIFY(!chat.isEmpty());
    // A Wayland client: XWayland holds no window of it.
    QVERIFY(launcher::VisibleWindowsOf(app.Pid()).isEmpty());
    // A second native launch cannot see that window, but finds it through the running launch.
    Launcher second;
    second.Start(launcher::SampleUserKeys(server.Address()), native);
    QCOMPARE(second.WaitForExit(), 0);
    QVERIFY(app.Running());
    QCOMPARE(server.Events().filter(QRegularExpression(QStringLiteral("^chat-connected "))).size(), 1);
    QVERIFY(AttendantAsks(server, chat, {{"action", "screenshot"}}));
    // Without a window to answer from outside, the box of the portal-less session stays open.
    if (PortalExpected())
        QVERIFY(QTest::qWaitFor([&] { return !UploadedAddress(server).isEmpty(); }, 30000));
    else
        QVERIFY(server.WaitForEvent(QString::fromUtf8(kButtonBack), 30000));
}

void LauncherWaylandE2ETest::vncRemoteAssistanceSaysWhyItCannotRun()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    const QString chat = OpenChat(app, server);
    QVERIFY(!chat.isEmpty());
    const QStringList before = WindowsOfWithChat(app);
    QVERIFY(!before.isEmpty());

    const QString viewer = launcher::UnreachableAddress();
    QVERIFY(AttendantAsks(server, chat, {{"action", "vnc"}, {"address", viewer}}));
    const QString box = app.WaitForNewWindow(before);
    QVERIFY(!box.isEmpty());
    launcher::CloseWindow(box);
    QVERIFY(server.WaitForEvent(QStringLiteral("page-call sendInteractionToAttendant(\"Cliente não pode receber acesso "
                                               "remoto via VNC: a sessão dele é Wayland, e o acesso remoto precisa de "
                                               "uma sessão X11 ou do AnyDesk.\")")));
    QVERIFY(!QFile::exists(app.Folder() + QStringLiteral("/logvnc.txt")));
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

QTEST_MAIN(LauncherWaylandE2ETest)
#include "launcher_wayland_e2e_test.moc"
