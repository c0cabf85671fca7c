// The chat window on a real X server: a message from the attendant asks for the user's attention.

#include "chat_fixture.h"
#include "gui_test_main.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace chat_test;

namespace {

bool Urgente(WId AJanela)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool urgente = false;
    if (XWMHints* hints = XGetWMHints(display, static_cast<Window>(AJanela))) {
        urgente = (hints->flags & XUrgencyHint) != 0;
        XFree(hints);
    }
    XCloseDisplay(display);
    return urgente;
}

} // namespace

class ChatX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void onReceiveMessageAsksForAttention();
    void comingToTheWindowEndsTheRequest();

private:
    std::unique_ptr<ServidorChat> FServidor;
};

void ChatX11Test::initTestCase()
{
    FServidor = std::make_unique<ServidorChat>();
    IniciarRuntime();
}

void ChatX11Test::onReceiveMessageAsksForAttention()
{
    JanelaChat chat(FServidor->Url());
    QTRY_VERIFY_WITH_TIMEOUT(chat.EmModoChat(), PRAZO_MS);
    QVERIFY(QTest::qWaitForWindowExposed(chat.Janela.get(), 30000));
    QVERIFY(!Urgente(chat.Janela->winId()));

    chat.Notificar(QStringLiteral("OnReceiveMessage"));
    QTRY_VERIFY_WITH_TIMEOUT(Urgente(chat.Janela->winId()), PRAZO_MS);
    QVERIFY(chat.Janela->isVisible());
    QVERIFY(!chat.Janela->ConfirmarSair());
}

void ChatX11Test::comingToTheWindowEndsTheRequest()
{
    JanelaChat chat(FServidor->Url());
    QTRY_VERIFY_WITH_TIMEOUT(chat.EmModoChat(), PRAZO_MS);
    QVERIFY(QTest::qWaitForWindowExposed(chat.Janela.get(), 30000));
    // The user is in another window when the message comes.
    QWidget outra;
    outra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outra, 30000));
    outra.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(outra.isActiveWindow(), PRAZO_MS);

    chat.Notificar(QStringLiteral("OnReceiveMessage"));
    QTRY_VERIFY_WITH_TIMEOUT(Urgente(chat.Janela->winId()), PRAZO_MS);
    QVERIFY(!chat.Janela->isActiveWindow());

    chat.Janela->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(chat.Janela->isActiveWindow(), PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!Urgente(chat.Janela->winId()), PRAZO_MS);
}

PARVILON_GUI_TEST_MAIN(ChatX11Test)

#include "chat_x11_test.moc"
