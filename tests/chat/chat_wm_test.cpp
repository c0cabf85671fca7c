// The chat window under a window manager: the switch from the loading picture to the chat keeps
// the native window the user sees, minimised or not, so a second launch that looks the window up
// by its title restores that very window.

#include "chat_fixture.h"
#include "gui_test_main.h"
#include "nParvilonDesktop_U.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace chat_test;

namespace {

// A picture on the page that does not arrive until released: the page stays loading till then.
class HeldPicture {
public:
    HeldPicture() { FServer.listen(QHostAddress::LocalHost); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/foto.png").arg(FServer.serverPort()); }
    bool Requested()
    {
        while (QTcpSocket* s = FServer.nextPendingConnection())
            FConnections << s;
        return !FConnections.isEmpty();
    }
    void Release()
    {
        for (QTcpSocket* s : FConnections)
            s->abort();
        FServer.close();
    }

private:
    QTcpServer FServer;
    QList<QTcpSocket*> FConnections;
};

long ReadLong(WId AWindow, const char* AProperty, int AIndex)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, static_cast<Window>(AWindow), XInternAtom(display, AProperty, False), 0, 16, False,
                           AnyPropertyType, &type, &format, &items, &rest, &data)
            == Success
        && data && format == 32 && items > unsigned(AIndex))
        value = reinterpret_cast<long*>(data)[AIndex];
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return value;
}

// The window manager's state of the client: NormalState (1) or IconicState (3).
long WmState(WId AWindow) { return ReadLong(AWindow, "WM_STATE", 0); }

// Whether the title bar offers maximising: the Motif hints' functions (first long: flags).
bool OffersMaximise(WId AWindow)
{
    constexpr long kFunctionsGiven = 1L << 0, kAllFunctions = 1L << 0, kMaximize = 1L << 4;
    const long flags = ReadLong(AWindow, "_MOTIF_WM_HINTS", 0);
    const long functions = ReadLong(AWindow, "_MOTIF_WM_HINTS", 1);
    if (flags < 0 || !(flags & kFunctionsGiven))
        return true;
    return (functions & kAllFunctions) ? !(functions & kMaximize) : (functions & kMaximize) != 0;
}

void Minimise(WId AWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XIconifyWindow(display, static_cast<Window>(AWindow), DefaultScreen(display));
    XCloseDisplay(display);
}

// Sees whether the window manager lets go of the window (WM_STATE removed), as it does when the
// window is unmapped: a restore asked meanwhile is lost.
class WithdrawalWatch {
public:
    explicit WithdrawalWatch(WId AWindow)
        : FDisplay(XOpenDisplay(nullptr))
        , FWindow(static_cast<Window>(AWindow))
    {
        XSelectInput(FDisplay, FWindow, PropertyChangeMask);
        XSync(FDisplay, False);
    }
    ~WithdrawalWatch() { XCloseDisplay(FDisplay); }
    bool Withdrawn()
    {
        XSync(FDisplay, False);
        XEvent e;
        while (XCheckTypedWindowEvent(FDisplay, FWindow, PropertyNotify, &e))
            if (e.xproperty.atom == XInternAtom(FDisplay, "WM_STATE", False) && e.xproperty.state == PropertyDelete)
                FWithdrawn = true;
        return FWithdrawn;
    }

private:
    Display* FDisplay;
    Window FWindow;
    bool FWithdrawn = false;
};

QString PageWithPicture(const QString& APicture)
{
    QString page = QString::fromUtf8(ChatPage());
    page.replace(QStringLiteral("<body>"), QStringLiteral("<body><img src=\"%1\">").arg(APicture));
    return page;
}

} // namespace

class ChatWmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void minimisedWhileLoadingIsTheWindowASecondLaunchRestores();
};

void ChatWmTest::initTestCase() { StartRuntime(); }

void ChatWmTest::minimisedWhileLoadingIsTheWindowASecondLaunchRestores()
{
    HeldPicture picture;
    ChatService service(PageWithPicture(picture.Url()));
    ChatWindow chat(service.Url());
    // The page is loading: the browser is in the window, which has its native window for good.
    QTRY_VERIFY_WITH_TIMEOUT(picture.Requested(), kTimeoutMs);
    QVERIFY(chat.InLoadingMode());
    QVERIFY(QTest::qWaitForWindowExposed(chat.Window.get(), kTimeoutMs));
    const WId window = chat.Window->winId();
    QTRY_COMPARE_WITH_TIMEOUT(WmState(window), 1L, kTimeoutMs);
    QVERIFY(!OffersMaximise(window));

    Minimise(window);
    QTRY_COMPARE_WITH_TIMEOUT(WmState(window), 3L, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(chat.Window->isMinimized(), kTimeoutMs);

    WithdrawalWatch watch(window);
    picture.Release();
    QTRY_VERIFY_WITH_TIMEOUT(chat.InChatMode(), kTimeoutMs);
    // Chat mode on the same native window, never let go by the window manager meanwhile, still
    // minimised as the user left it.
    QCOMPARE(chat.Window->winId(), window);
    QVERIFY2(!watch.Withdrawn(), "the window was unmapped to switch to chat mode");
    QTRY_VERIFY_WITH_TIMEOUT(OffersMaximise(window), kTimeoutMs);
    QCOMPARE(WmState(window), 3L);

    QVERIFY(TnParvilonUtils::AchouProcessoJaExistente(L"Parvilon - Atendimento"));
    QTRY_COMPARE_WITH_TIMEOUT(WmState(window), 1L, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->isMinimized(), kTimeoutMs);
    QCOMPARE(chat.Window->winId(), window);
    QVERIFY(chat.Window->isVisible());
}

PARVILON_GUI_TEST_MAIN(ChatWmTest)

#include "chat_wm_test.moc"
