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
class PicturaRetida {
public:
    PicturaRetida() { FServidor.listen(QHostAddress::LocalHost); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/foto.png").arg(FServidor.serverPort()); }
    bool Pedida()
    {
        while (QTcpSocket* s = FServidor.nextPendingConnection())
            FConexoes << s;
        return !FConexoes.isEmpty();
    }
    void Soltar()
    {
        for (QTcpSocket* s : FConexoes)
            s->abort();
        FServidor.close();
    }

private:
    QTcpServer FServidor;
    QList<QTcpSocket*> FConexoes;
};

long LerLong(WId AJanela, const char* APropriedade, int AIndice)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    Atom tipo = None;
    int formato = 0;
    unsigned long itens = 0, resto = 0;
    unsigned char* dados = nullptr;
    long valor = -1;
    if (XGetWindowProperty(display, static_cast<Window>(AJanela), XInternAtom(display, APropriedade, False), 0, 16,
                           False, AnyPropertyType, &tipo, &formato, &itens, &resto, &dados)
            == Success
        && dados && formato == 32 && itens > unsigned(AIndice))
        valor = reinterpret_cast<long*>(dados)[AIndice];
    if (dados)
        XFree(dados);
    XCloseDisplay(display);
    return valor;
}

// The window manager's state of the client: NormalState (1) or IconicState (3).
long EstadoWm(WId AJanela) { return LerLong(AJanela, "WM_STATE", 0); }

// Whether the title bar offers maximising: the Motif hints' functions (first long: flags).
bool OfereceMaximizar(WId AJanela)
{
    constexpr long FUNCOES = 1L << 0, TODAS = 1L << 0, MAXIMIZAR = 1L << 4;
    const long flags = LerLong(AJanela, "_MOTIF_WM_HINTS", 0);
    const long funcoes = LerLong(AJanela, "_MOTIF_WM_HINTS", 1);
    if (flags < 0 || !(flags & FUNCOES))
        return true;
    return (funcoes & TODAS) ? !(funcoes & MAXIMIZAR) : (funcoes & MAXIMIZAR) != 0;
}

void Minimizar(WId AJanela)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XIconifyWindow(display, static_cast<Window>(AJanela), DefaultScreen(display));
    XCloseDisplay(display);
}

// Sees whether the window manager lets go of the window (WM_STATE removed), as it does when the
// window is unmapped: a restore asked meanwhile is lost.
class VigiaRetirada {
public:
    explicit VigiaRetirada(WId AJanela)
        : FDisplay(XOpenDisplay(nullptr))
        , FJanela(static_cast<Window>(AJanela))
    {
        XSelectInput(FDisplay, FJanela, PropertyChangeMask);
        XSync(FDisplay, False);
    }
    ~VigiaRetirada() { XCloseDisplay(FDisplay); }
    bool Retirada()
    {
        XSync(FDisplay, False);
        XEvent e;
        while (XCheckTypedWindowEvent(FDisplay, FJanela, PropertyNotify, &e))
            if (e.xproperty.atom == XInternAtom(FDisplay, "WM_STATE", False) && e.xproperty.state == PropertyDelete)
                FRetirada = true;
        return FRetirada;
    }

private:
    Display* FDisplay;
    Window FJanela;
    bool FRetirada = false;
};

QString PaginaComFoto(const QString& AFoto)
{
    QString pagina = QString::fromUtf8(PaginaChat());
    pagina.replace(QStringLiteral("<body>"), QStringLiteral("<body><img src=\"%1\">").arg(AFoto));
    return pagina;
}

} // namespace

class ChatWmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void minimisedWhileLoadingIsTheWindowASecondLaunchRestores();
};

void ChatWmTest::initTestCase() { IniciarRuntime(); }

void ChatWmTest::minimisedWhileLoadingIsTheWindowASecondLaunchRestores()
{
    PicturaRetida foto;
    ServidorChat servidor(PaginaComFoto(foto.Url()));
    JanelaChat chat(servidor.Url());
    // The page is loading: the browser is in the window, which has its native window for good.
    QTRY_VERIFY_WITH_TIMEOUT(foto.Pedida(), PRAZO_MS);
    QVERIFY(chat.EmModoLoading());
    QVERIFY(QTest::qWaitForWindowExposed(chat.Janela.get(), PRAZO_MS));
    const WId janela = chat.Janela->winId();
    QTRY_COMPARE_WITH_TIMEOUT(EstadoWm(janela), 1L, PRAZO_MS);
    QVERIFY(!OfereceMaximizar(janela));

    Minimizar(janela);
    QTRY_COMPARE_WITH_TIMEOUT(EstadoWm(janela), 3L, PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(chat.Janela->isMinimized(), PRAZO_MS);

    VigiaRetirada vigia(janela);
    foto.Soltar();
    QTRY_VERIFY_WITH_TIMEOUT(chat.EmModoChat(), PRAZO_MS);
    // Chat mode on the same native window, never let go by the window manager meanwhile, still
    // minimised as the user left it.
    QCOMPARE(chat.Janela->winId(), janela);
    QVERIFY2(!vigia.Retirada(), "the window was unmapped to switch to chat mode");
    QTRY_VERIFY_WITH_TIMEOUT(OfereceMaximizar(janela), PRAZO_MS);
    QCOMPARE(EstadoWm(janela), 3L);

    QVERIFY(TnParvilonUtils::AchouProcessoJaExistente(L"Parvilon - Atendimento"));
    QTRY_COMPARE_WITH_TIMEOUT(EstadoWm(janela), 1L, PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->isMinimized(), PRAZO_MS);
    QCOMPARE(chat.Janela->winId(), janela);
    QVERIFY(chat.Janela->isVisible());
}

PARVILON_GUI_TEST_MAIN(ChatWmTest)

#include "chat_wm_test.moc"
