// The chat window on a real X server: a message from the attendant asks for the user's attention.

#include "chat_fixture.h"
#include "gui_test_main.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace chat_test;

namespace {

bool IsUrgent(WId AWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool urgent = false;
    if (XWMHints* hints = XGetWMHints(display, static_cast<Window>(AWindow))) {
        urgent = (hints->flags & XUrgencyHint) != 0;
        XFree(hints);
    }
    XCloseDisplay(display);
    return urgent;
}

} // namespace

class ChatX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void onReceiveMessageAsksForAttention();
    void comingToTheWindowEndsTheRequest();

private:
    std::unique_ptr<ChatService> FService;
};

void ChatX11Test::initTestCase()
{
    FService = std::make_unique<ChatService>();
    StartRuntime();
}

void ChatX11Test::onReceiveMessageAsksForAttention()
{
    ChatWindow chat(FService->Url());
    QTRY_VERIFY_WITH_TIMEOUT(chat.InChatMode(), kTimeoutMs);
    QVERIFY(QTest::qWaitForWindowExposed(chat.Window.get(), 30000));
    QVERIFY(!IsUrgent(chat.Window->winId()));

    chat.Notify(QStringLiteral("OnReceiveMessage"));
    QTRY_VERIFY_WITH_TIMEOUT(IsUrgent(chat.Window->winId()), kTimeoutMs);
    QVERIFY(chat.Window->isVisible());
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatX11Test::comingToTheWindowEndsTheRequest()
{
    ChatWindow chat(FService->Url());
    QTRY_VERIFY_WITH_TIMEOUT(chat.InChatMode(), kTimeoutMs);
    QVERIFY(QTest::qWaitForWindowExposed(chat.Window.get(), 30000));
    // The user is in another window when the message comes.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other, 30000));
    other.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), kTimeoutMs);

    chat.Notify(QStringLiteral("OnReceiveMessage"));
    QTRY_VERIFY_WITH_TIMEOUT(IsUrgent(chat.Window->winId()), kTimeoutMs);
    QVERIFY(!chat.Window->isActiveWindow());

    chat.Window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(chat.Window->isActiveWindow(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!IsUrgent(chat.Window->winId()), kTimeoutMs);
}

PARVILON_GUI_TEST_MAIN(ChatX11Test)

#include "chat_x11_test.moc"
