#include "nEncerramento_U.h"

#include "nFrmChatParvilonClient_U.h"
#include "os.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler FHandlerAnterior = nullptr;
bool FEncerrando = false;
bool FAplicacaoPronta = false;

// What a run without a display can still do: it can no longer draw, ask or run the page, so
// only the files and programs it owns are dealt with, then the process ends.
void EncerrarSemTela()
{
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* chat = qobject_cast<TnFrmChatParvilonClient*>(janela))
            chat->EncerrarSemTela();
    std::fflush(nullptr);
    // Qt's own exit(1) would run the static destructors under the engine's running threads.
    std::_Exit(1);
}

// Said where a run without a display can still be read: on its standard error, and in the
// journal of the desktop session that started it.
const char* const CMensagemSemTela =
    "Não foi possível abrir o Parvilon: não há uma tela (sessão gráfica) disponível para as suas janelas. "
    "Inicie-o de dentro de uma sessão gráfica (DISPLAY ou WAYLAND_DISPLAY).\n";

void TratarMensagem(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem)
{
    // The toolkit found no display to start on: it would abort with a text about reinstalling.
    if (tipo == QtFatalMsg && !FAplicacaoPronta && mensagem.contains(QLatin1String("platform plugin"))) {
        std::fputs(CMensagemSemTela, stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (FHandlerAnterior)
        FHandlerAnterior(tipo, contexto, mensagem);
    else
        std::fprintf(stderr, "%s\n", qPrintable(mensagem));
    // The X11 platform says so just before it ends the process.
    if (tipo == QtWarningMsg && mensagem.startsWith(QLatin1String("The X11 connection broke")))
        EncerrarSemTela();
}

void AtenderPedido()
{
    os::drainTerminationRequests();
    if (FEncerrando)
        return;
    FEncerrando = true;
    nEncerramento::FecharTudoSemPerguntas();
    QCoreApplication::quit();
}

} // namespace

namespace nEncerramento {

void VigiarSinais()
{
    os::watchTerminationRequests();
    FHandlerAnterior = qInstallMessageHandler(TratarMensagem);
}

void Instalar()
{
    FAplicacaoPronta = true;
    const int descritor = os::watchTerminationRequests();
    if (descritor < 0)
        return;
    auto* vigia = new QSocketNotifier(descritor, QSocketNotifier::Read, qApp);
    QObject::connect(vigia, &QSocketNotifier::activated, qApp, [] { AtenderPedido(); });
    // A request that came before the event loop is answered on its first pass.
    if (os::terminationRequest() != 0)
        QMetaObject::invokeMethod(
            qApp, [] { AtenderPedido(); }, Qt::QueuedConnection);
}

bool Encerrando() { return FEncerrando; }

int CodigoDeSaida()
{
    const int sinal = os::terminationRequest();
    return sinal == 0 ? 0 : 128 + sinal;
}

void FecharTudoSemPerguntas()
{
    // An open dialog is answered as if dismissed; its caller goes on once this returns.
    for (int i = 0; i < 16; ++i) {
        QWidget* caixa = QApplication::activePopupWidget();
        if (!caixa)
            caixa = QApplication::activeModalWidget();
        if (!caixa)
            break;
        if (auto* dialogo = qobject_cast<QDialog*>(caixa))
            dialogo->reject();
        else
            caixa->close();
    }
    QList<QPointer<QWidget>> janelas;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->isWindow() && !qobject_cast<QDialog*>(janela))
            janelas << janela;
    for (const QPointer<QWidget>& janela : janelas) {
        if (!janela)
            continue;
        if (auto* chat = qobject_cast<TnFrmChatParvilonClient*>(janela.data()))
            chat->SetConfirmarSair(false);
        janela->close();
    }
}

} // namespace nEncerramento
