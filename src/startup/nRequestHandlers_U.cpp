#include "nRequestHandlers_U.h"

#include "nFrmChatParvilonClient_U.h"
#include "nFrmWebBrowserPadrao_U.h"
#include "nCaixaTextoExterno_U.h"
#include "nEncerramento_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"
#include "nParvilonEnderecos_U.h"
#include "nVersaoIE_U.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

constexpr const wchar_t* CTituloChat = L"Parvilon - Atendimento";
constexpr const wchar_t* CTituloNovo = L"Solicitação de Serviços";
constexpr const wchar_t* CTituloListar = L"Consultar Serviços";

void MostrarMensagem(const QString& AMsg)
{
    CriarCaixaTextoExterno(QMessageBox::NoIcon, QApplication::applicationName(), AMsg, QMessageBox::Ok)->exec();
}

// A request's own errors end the request with their message; nothing else is told.
template <typename TPassos> void ExecutarComGuarda(TPassos&& APassos)
{
    try {
        APassos();
    } catch (const std::exception& e) {
        MostrarMensagem(TnParvilonUtils::MensagemDaExcecao(e));
    }
}

// Titled, sized and placed before it first shows, so that it never shows elsewhere.
void PrepararJanelaChat(QWidget* AJanela)
{
    AJanela->setWindowTitle(QString::fromWCharArray(CTituloChat));
    TnParvilonUtils::SetarTamanhoExterno(AJanela, 415, 450);
    TnParvilonUtils::MoveFormToTopOfRightmostMonitor(AJanela);
}

bool FAtendendo = false;
QList<QStringList> FLancamentosPendentes;

bool HaChatAberto()
{
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (qobject_cast<TnFrmChatParvilonClient*>(janela) && janela->isVisible())
            return true;
    return false;
}

bool HaJanelaAberta()
{
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->isWindow() && janela->isVisible())
            return true;
    return false;
}

} // namespace

void TnRequestHandler::LancamentoRecebido(const QStringList& AArgumentos)
{
    if (FAtendendo)
        AtenderLancamento(AArgumentos);
    else
        FLancamentosPendentes.append(AArgumentos);
}

void TnRequestHandler::ComecarAAtender()
{
    if (FAtendendo)
        return;
    FAtendendo = true;
    QTimer::singleShot(0, qApp, [] {
        while (!FLancamentosPendentes.isEmpty())
            AtenderLancamento(FLancamentosPendentes.takeFirst());
    });
}

void TnRequestHandler::AtenderRestantes()
{
    FAtendendo = true;
    while (!FLancamentosPendentes.isEmpty())
        AtenderLancamento(FLancamentosPendentes.takeFirst());
    if (HaJanelaAberta())
        QApplication::exec();
}

void TnRequestHandler::AtenderLancamento(const QStringList& AArgumentos)
{
    if (nEncerramento::Encerrando())
        return;
    // The other launch's values are read while its request is built; an open chat keeps its
    // own, since it reads them for as long as it runs.
    const QStringList anteriores = TnParserParameters::Argumentos();
    const bool haviaChat = HaChatAberto();
    TnParserParameters::SetarArgumentos(AArgumentos);
    ExecutarComGuarda([] {
        const std::unique_ptr<TnRequestHandler> handler(CriarHandler());
        if (TnParserParameters::GetValue(QStringLiteral("abrir_browser")) == QLatin1String("true"))
            TnParvilonUtils::AbrirUrlNoBrowser(handler->GetUrlParaAbrirBrowser());
        else
            handler->AbrirNoDono();
    });
    if (haviaChat || !HaChatAberto())
        TnParserParameters::SetarArgumentos(anteriores);
}

TnRequestHandler* TnRequestHandler::CriarHandler()
{
    if (TnParserParameters::GetValue(QStringLiteral("servico_tipo")) == QLatin1String("novo"))
        return new TnRequestHandlerBrowser(TnParvilonUtils::ValidarMontarUrlParvilonServico(QStringLiteral("novo")),
                                           CTituloNovo, 420, 510, true);
    if (TnParserParameters::GetValue(QStringLiteral("servico_tipo")) == QLatin1String("listar"))
        return new TnRequestHandlerBrowser(TnParvilonUtils::ValidarMontarUrlParvilonServico(QStringLiteral("listar")),
                                           CTituloListar, 420, 510, true);
    return new TnChatRequestHandler();
}

void TnRequestHandler::Iniciar()
{
    const std::unique_ptr<TnRequestHandler> handler(CriarHandler());
    if (TnParserParameters::GetValue(QStringLiteral("abrir_browser")) == QLatin1String("true"))
        TnParvilonUtils::AbrirUrlNoBrowser(handler->GetUrlParaAbrirBrowser());
    else
        handler->Exec();
}

// Chat

const wchar_t* TnChatRequestHandler::GetNomeWindow() const { return CTituloChat; }

QString TnChatRequestHandler::GetUrlParaAbrirBrowser() { return TnParvilonUtils::MontarUrlChat(false); }

bool TnChatRequestHandler::ValidarParametros()
{
    if (TnParserParameters::TemValores(QStringLiteral("token")))
        return true;
    if (TnParserParameters::TemValores(CChavesObrigatorias))
        return true;
    if (TnParserParameters::GetValue(QStringLiteral("MODO_DEBUG")).toLower() == QLatin1String("true"))
        throw EParvilonError(QStringLiteral("Verifique parâmetros obrigatórios: ") + CChavesObrigatorias);
    MostrarMensagem(QStringLiteral("Operação inválida"));
    return false;
}

void TnChatRequestHandler::Exec()
{
    ExecutarComGuarda([this] {
        if (TnParvilonUtils::AchouProcessoJaExistente(GetNomeWindow()))
            return;
        const auto janela = std::make_unique<TnFrmChatParvilonClient>();
        janela->Iniciar();
        if (!ValidarParametros())
            return;
        // Asked to end while a box of the start was open: nothing opens any more.
        if (nEncerramento::Encerrando())
            return;
        PrepararJanelaChat(janela.get());
        janela->Abrir();
        TnParvilonUtils::AnunciarJanela(janela.get(), CTituloChat);
        ComecarAAtender();
        QApplication::exec();
    });
}

void TnChatRequestHandler::AbrirNoDono()
{
    if (TnParvilonUtils::AchouProcessoJaExistente(GetNomeWindow()))
        return;
    auto janela = std::make_unique<TnFrmChatParvilonClient>();
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->Iniciar();
    if (!ValidarParametros() || nEncerramento::Encerrando())
        return;
    PrepararJanelaChat(janela.get());
    janela.release()->Abrir();
}

// Service pages

TnRequestHandlerBrowser::TnRequestHandlerBrowser(const QString& AUrl, const wchar_t* ANomeWindow, int AWidth,
                                                 int AHeight, bool AIncluirFlagEhBrenhalBrowser)
    : FUrl(AUrl)
    , FWidth(AWidth)
    , FHeight(AHeight)
    , FNomeWindow(ANomeWindow)
    , FIncluirFlagEhBrenhalBrowser(AIncluirFlagEhBrenhalBrowser)
{
}

QString TnRequestHandlerBrowser::GetUrlParaAbrirBrowser() { return FUrl; }

void TnRequestHandlerBrowser::Exec()
{
    ExecutarComGuarda([this] {
        if (TnParvilonUtils::AchouProcessoJaExistente(FNomeWindow))
            return;
        const auto janela = std::make_unique<TnFrmWebBrowserPadrao>();
        if (TratouIEVersaoInferior() || nEncerramento::Encerrando())
            return;
        Mostrar(janela.get());
        TnParvilonUtils::AnunciarJanela(janela.get(), FNomeWindow);
        ComecarAAtender();
        QApplication::exec();
    });
}

void TnRequestHandlerBrowser::AbrirNoDono()
{
    if (TnParvilonUtils::AchouProcessoJaExistente(FNomeWindow))
        return;
    if (TratouIEVersaoInferior() || nEncerramento::Encerrando())
        return;
    auto* janela = new TnFrmWebBrowserPadrao();
    janela->setAttribute(Qt::WA_DeleteOnClose);
    Mostrar(janela);
}

bool TnRequestHandlerBrowser::TratouIEVersaoInferior() const
{
    if (!TnParvilonUtils::EhNavegadorInternetExplorerVersaoInferior())
        return false;
    if (TnParvilonUtils::PromptIEVersaoInferior() == TnParvilonUtils::mrYes)
        TnParvilonUtils::AbrirUrlNoBrowser(FUrl);
    return true;
}

void TnRequestHandlerBrowser::Mostrar(TnFrmWebBrowserPadrao* AJanela) const
{
    AJanela->setWindowTitle(QString::fromWCharArray(FNomeWindow));
    TnParvilonUtils::SetarTamanhoExterno(AJanela, FWidth, FHeight);
    AJanela->Abrir(FIncluirFlagEhBrenhalBrowser ? FUrl + CFlagEhBrenhal : FUrl);
    TnParvilonUtils::MoveFormToTopOfRightmostMonitor(AJanela);
    AJanela->show();
}
