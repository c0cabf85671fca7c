// Where the real launcher's windows stand and how large they are, frame included, under a window
// manager and without one (run twice): the outer size and the bottom-right place are there from
// the moment a window first shows, and the chat window's minimum holds for its outer size.

#include "launcher_fixture.h"

#include <QMap>

#include <memory>

#include <X11/Xutil.h>
#include <xcb/xcb.h>

using launcher::Keys;
using launcher::Launcher;
using test_support::DevServer;

namespace {

// The part of a window id that a program's connection chooses; the rest is the connection's own.
XID ResourceIdMask()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const XID mask = xcb_connection_has_error(connection) ? 0 : xcb_get_setup(connection)->resource_id_mask;
    xcb_disconnect(connection);
    return mask;
}

// The top-level windows of the screen (a window manager's frames, or the clients themselves
// without one), recorded from the X server's notifications in their order: every place each one
// had while shown. Which ones are the launcher's is told afterwards, from the window ids, since
// Qt may have replaced a native window by then.
class TopLevelRecorder {
public:
    TopLevelRecorder()
        : FDisplay(XOpenDisplay(nullptr))
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
        XSync(FDisplay, False);
    }
    ~TopLevelRecorder() { XCloseDisplay(FDisplay); }

    Display* display() const { return FDisplay; }

    // Reads what happened so far; call it while waiting, so that the queue stays short.
    void Pump()
    {
        const Window root = DefaultRootWindow(FDisplay);
        while (XPending(FDisplay)) {
            XEvent e;
            XNextEvent(FDisplay, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
                FWindows[e.xcreatewindow.window].place =
                    QRect(e.xcreatewindow.x, e.xcreatewindow.y, e.xcreatewindow.width, e.xcreatewindow.height);
                FLastCreated = e.xcreatewindow.window;
            } else if (e.type == ReparentNotify && e.xreparent.event == root && e.xreparent.parent != root) {
                // A window manager moves a client into its frame: the new parent, or, when the
                // client goes into an inner window of the frame, the frame built right before.
                const Window frame = FWindows.contains(e.xreparent.parent) ? e.xreparent.parent : FLastCreated;
                if (FWindows.contains(frame))
                    FWindows[frame].client = e.xreparent.window;
            } else if (e.type == ConfigureNotify && FWindows.contains(e.xconfigure.window)) {
                TopLevel& w = FWindows[e.xconfigure.window];
                w.place = QRect(e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
                if (w.mapped)
                    w.placesShown << w.place;
            } else if (e.type == MapNotify && FWindows.contains(e.xmap.window)) {
                TopLevel& w = FWindows[e.xmap.window];
                w.mapped = true;
                w.placesShown << w.place;
            } else if (e.type == UnmapNotify && FWindows.contains(e.xunmap.window)) {
                FWindows[e.xunmap.window].mapped = false;
            }
        }
    }

    // Every place a top-level window of the program that owns `client` had while shown. A
    // program's windows carry the resource id base of its connection.
    QList<QRect> PlacesShownOf(Window client)
    {
        Pump();
        const XID mask = ResourceIdMask();
        QList<QRect> places;
        for (auto w = FWindows.cbegin(); w != FWindows.cend(); ++w)
            if (((w->client ? w->client : w.key()) & ~mask) == (client & ~mask))
                places += w->placesShown;
        return places;
    }

private:
    struct TopLevel {
        QRect place;
        bool mapped = false;
        Window client = 0; // the client inside, for a window manager's frame
        QList<QRect> placesShown;
    };

    Display* FDisplay;
    QMap<Window, TopLevel> FWindows;
    Window FLastCreated = 0;
};

// The top-level window that holds the client (the client itself without a window manager).
Window TopLevelOf(Display* display, Window client)
{
    Window window = client;
    while (true) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

QRect OuterGeometry(Display* display, Window client)
{
    const Window top = TopLevelOf(display, client);
    XWindowAttributes a{};
    if (top == 0 || !XGetWindowAttributes(display, top, &a))
        return {};
    return QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
}

QSize ClientSize(Display* display, Window client)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(display, client, &a) ? QSize(a.width, a.height) : QSize();
}

// The client minimum the window asks the window manager for (WM_NORMAL_HINTS).
QSize MinimumClientSize(Display* display, Window client)
{
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, client, &hints, &supplied) || !(hints.flags & PMinSize))
        return {};
    return QSize(hints.min_width, hints.min_height);
}

bool WindowManagerRuns() { return qEnvironmentVariableIntValue("XVFB_WM") == 1; }

} // namespace

class LauncherGeometryE2ETest : public QObject {
    Q_OBJECT

private slots:
    void windowStandsBottomRightFromItsFirstShowing_data();
    void windowStandsBottomRightFromItsFirstShowing();
    void chatMinimumIsOfTheOuterSize();
};

void LauncherGeometryE2ETest::windowStandsBottomRightFromItsFirstShowing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QRect>("outer");

    // The 1920 x 1080 screen: right edge on the screen's, bottom edge 50 pixels above its bottom.
    QTest::newRow("chat") << ""
                          << "Parvilon - Atendimento" << QRect(1505, 580, 415, 450);
    QTest::newRow("service request page") << "novo"
                                          << "Solicitação de Serviços" << QRect(1500, 520, 420, 510);
    QTest::newRow("service list page") << "listar"
                                       << "Consultar Serviços" << QRect(1500, 520, 420, 510);
}

void LauncherGeometryE2ETest::windowStandsBottomRightFromItsFirstShowing()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QRect, outer);

    DevServer server;

    QVERIFY(server.Start());
    Launcher app;
    std::unique_ptr<TopLevelRecorder> recorder;
    if (kind.isEmpty()) {
        recorder = std::make_unique<TopLevelRecorder>();
        app.Start(Keys(server.Address()));
    } else {
        // The service kind's box comes first, in a place of its own; recording starts once it is
        // answered.
        app.Start(Keys(server.Address()) + QStringList{"-servico_tipo", kind});
        const QString kindBox = app.WaitForNewWindow();
        QVERIFY2(!kindBox.isEmpty(), "the service kind's box did not show");
        recorder = std::make_unique<TopLevelRecorder>();
        launcher::PressKey(kindBox, "Return");
    }
    const auto client = [&] { return Window(launcher::WindowsTitled(title).value(0).toULong()); };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     recorder->Pump();
                     return client() != 0 || !app.Running();
                 },
                 30000),
             "the window did not show");

    // The page is loading in the browser (the native window may have been replaced meanwhile).
    QVERIFY(server.WaitForEvent(
        kind.isEmpty() ? "page-load /ChatWidget/Login/TK123&StayConnected=false&EmptySubject=false&StartChat=false"
                       : "request GET /api/servicos/" + kind + "?token=TK123&isBrenhal=true/"));
    Display* display = recorder->display();
    // Qt replaces the native window once after the first show, so the title may name an old one
    // for a moment: keep the one that stands there.
    Window placed = 0;
    const bool there = QTest::qWaitFor(
        [&] {
            recorder->Pump();
            for (const QString& id : launcher::WindowsTitled(title))
                if (OuterGeometry(display, Window(id.toULong())) == outer) {
                    placed = Window(id.toULong());
                    return true;
                }
            return false;
        },
        30000);
    const QRect first = OuterGeometry(display, client());
    QVERIFY2(there,
             qPrintable(QStringLiteral("no window titled so at its outer place; the first stands at %1,%2 %3x%4")
                            .arg(first.x())
                            .arg(first.y())
                            .arg(first.width())
                            .arg(first.height())));
    if (WindowManagerRuns())
        QVERIFY2(ClientSize(display, placed).width() < outer.width()
                     && ClientSize(display, placed).height() < outer.height(),
                 "no frame around the window");
    else
        QCOMPARE(ClientSize(display, placed), outer.size());

    const QList<QRect> shown = recorder->PlacesShownOf(placed);
    QVERIFY2(!shown.isEmpty(), "the window's showing was not seen");
    for (const QRect& place : shown)
        QVERIFY2(place.topLeft() == outer.topLeft(),
                 qPrintable(QStringLiteral("shown at %1,%2 before its place").arg(place.x()).arg(place.y())));

    QCOMPARE(app.CloseAndWaitForExit(title), 0);
}

void LauncherGeometryE2ETest::chatMinimumIsOfTheOuterSize()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    app.Start(Keys(server.Address()));
    const QString title = QStringLiteral("Parvilon - Atendimento");
    QVERIFY2(QTest::qWaitFor([&] { return !launcher::WindowsTitled(title).isEmpty() || !app.Running(); }, 30000),
             "the chat window did not show");
    QVERIFY(server.WaitForEvent(
        "page-load /ChatWidget/Login/TK123&StayConnected=false&EmptySubject=false&StartChat=false"));
    Display* display = XOpenDisplay(nullptr);
    QVERIFY(display);
    // Qt replaces the native window once after the first show, so the title may name an old one
    // for a moment: keep the window that has the size, the one the chat keeps.
    Window client = 0;
    const bool sized = QTest::qWaitFor(
        [&] {
            for (const QString& id : launcher::WindowsTitled(title))
                if (OuterGeometry(display, Window(id.toULong())).size() == QSize(415, 450)) {
                    client = Window(id.toULong());
                    return true;
                }
            return false;
        },
        30000);
    QVERIFY2(sized, "no chat window of the outer size 415 x 450");

    // The client minimum asked for, with the frame around it, is the layout's 380 x 450.
    const QSize frame = OuterGeometry(display, client).size() - ClientSize(display, client);
    QCOMPARE(MinimumClientSize(display, client) + frame, QSize(380, 450));

    if (WindowManagerRuns()) {
        // Shrunk as far as it goes, the window stops at its outer minimum.
        launcher::Xdotool({"windowsize", QString::number(client), "100", "100"});
        QTRY_COMPARE_WITH_TIMEOUT(OuterGeometry(display, client).size(), QSize(380, 450), 30000);
    }
    XCloseDisplay(display);

    QCOMPARE(app.CloseAndWaitForExit(title), 0);
}

QTEST_GUILESS_MAIN(LauncherGeometryE2ETest)
#include "launcher_geometry_e2e_test.moc"
