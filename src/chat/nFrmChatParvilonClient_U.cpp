#include "nFrmChatParvilonClient_U.h"

#include "cef_chromium.h"
#include "cef_v8.h"
#include "nAnexos_U.h"
#include "nAssistenciaRemota_U.h"
#include "nCaixaTextoExterno_U.h"
#include "nJanelaNavegador_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"
#include "nParvilonEnderecos_U.h"
#include "nParvilonTexto_U.h"
#include "nSessaoGrafica_U.h"
#include "nThreadHttpPost_U.h"
#include "os.h"
#include "ui_nFrmChatParvilonClient_U.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <exception>

static void InicializarRecursosChat() { Q_INIT_RESOURCE(chat); }

namespace {

const QString CNomeExtensao = QStringLiteral("external");
const QString CCodigoExtensao =
    QStringLiteral(" var external = {}; (function() {  external.Notificar = function(a) {    native function "
                   "Notificar();    Notificar(a);  };})();");
const QString CNomeMensagem = QStringLiteral("Notificar");

const QString CTextoSairSemAvaliar =
    QStringLiteral("O atendimento será encerrado. Deseja sair sem efetuar a avaliação? ");
const QString CTextoErroConexao =
    QStringLiteral("Não foi possível conectar ao Brenhal Parvilon. Deseja abrir o chamado pelo seu navegador ? ");
const QString CTituloErroConexao = QStringLiteral("Brenhal Parvilon");

constexpr int CEsperaScriptFinalMs = 3000;
const QString CJsConfirmarAvaliacao = QStringLiteral(
    "document.getElementsByClassName(\"chat-widget-pz-btn-yes btn-pz-confirm btn-yes\").item(0).click();");
const QString CJsCloseChat = QStringLiteral("closeChat()");
const QString CJsBuildRemoteButton =
    QStringLiteral("buildRemoteButton( [{ id: \"real\", name: \"VNC\" }, { id: \"anydesk\", name: \"Any Desk\" }])");

class TTestExtensionHandler : public TCefV8Handler {
public:
    bool Execute(const QString& name, const TCefV8ValueArray& arguments) override
    {
        if (name != CNomeMensagem)
            return false;
        if (!arguments.isEmpty() && arguments.first().IsString()) {
            ICefProcessMessage msg = TCefProcessMessage::New(name);
            msg->SetString(0, arguments.first().GetStringValue());
            if (TCefV8Context* context = TCefV8Context::GetCurrentContext())
                if (TCefBrowser* browser = context->GetBrowser())
                    browser->SendProcessMessage(TCefProcessId::PID_BROWSER, msg);
        }
        return true;
    }
};

QString Campo(const QStringList& ACampos, int AIndice)
{
    return AIndice < ACampos.size() ? ACampos[AIndice] : QString();
}

void MostrarMensagemSimples(QWidget* AParent, const QString& AMsg)
{
    CriarCaixaTextoExterno(QMessageBox::NoIcon, QString(), AMsg, QMessageBox::Ok, AParent)->exec();
}

bool PerguntarSimNao(QWidget* AParent, QMessageBox::Icon AIcone, const QString& AMsg)
{
    return CriarCaixaTextoExterno(AIcone, QString(), AMsg, QMessageBox::Yes | QMessageBox::No, AParent)->exec()
        == QMessageBox::Yes;
}

} // namespace

void RegistrarExtensaoNotificar()
{
    CefRegisterExtension(CNomeExtensao, CCodigoExtensao, std::make_shared<TTestExtensionHandler>());
}

void TnParvilonUtils::ExecCommandJS(TChromiumWindow* AChrome, const QString& AJSCommand)
{
    if (!AChrome)
        return;
    TCefBrowser* browser = AChrome->ChromiumBrowser()->Browser();
    if (!browser)
        return;
    TCefFrame* frame = browser->GetMainFrame();
    frame->ExecuteJavaScript(AJSCommand, frame->GetUrl(), 0);
}

TnFrmChatParvilonClient::TnFrmChatParvilonClient(QWidget* AParent)
    : QWidget(AParent)
    , FUi(std::make_unique<Ui::nFrmChatParvilonClient>())
{
    InicializarRecursosChat();
    FUi->setupUi(this);

    setWindowIcon(TnParvilonUtils::IconeLauncher());

    // A disabled picture would be drawn greyed out; it only has to ignore the mouse.
    FUi->img2->setAttribute(Qt::WA_TransparentForMouseEvents);
    FUi->img1->installEventFilter(this);
    FUi->img2->installEventFilter(this);

    CriarBarraAcessoRemoto();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TnFrmChatParvilonClient::Timer1Timer);
    Timer1->start(0);
}

TnFrmChatParvilonClient::~TnFrmChatParvilonClient()
{
    // A window destroyed without its close still takes the remote session with it.
    try {
        EncerrarServidorRemoto();
    } catch (...) {
    }
    if (FChromiumWindow)
        FChromiumWindow->ChromiumBrowser()->CloseBrowser(true);
}

void TnFrmChatParvilonClient::Iniciar()
{
    FChromiumWindow = new TChromiumWindow(this);
    FChromiumWindow->AlignClient();
    FChromiumWindow->raise();
    FBarraAcessoRemoto->raise();

    TChromium* chromium = FChromiumWindow->ChromiumBrowser();
    chromium->OnProcessMessageReceived = [this](TChromium* sender, TCefBrowser* browser, TCefProcessId source,
                                                const ICefProcessMessage& message, bool& result) {
        Chromium1ProcessMessageReceived(sender, browser, source, message, result);
    };
    chromium->OnLoadEnd = [this](TChromium*, TCefBrowser*, TCefFrame*, int) { OnLoadEnd(); };
    chromium->OnLoadError = [this](TChromium*, TCefBrowser*, TCefFrame*, int, const QString&, const QString&) {
        OnLoadError();
    };
    chromium->DefaultUrl = MontarUrl(true);
    chromium->LimitLoadTime = true;
    chromium->BridgeOrigins = TnParvilonUtils::OrigensDoServico();
    // A link the attendant sent, or one of the service's own, opens in the default browser.
    chromium->OnBeforePopup = [this](TChromium*, TCefBrowser*, TCefFrame*, const QString& url, bool) {
        if (FFechando)
            return;
        try {
            TnParvilonUtils::AbrirUrlNoBrowser(url);
        } catch (const std::exception& e) {
            MostrarMensagemSimples(this, TnParvilonUtils::MensagemDaExcecao(e));
        }
    };

    SetConfirmarSair(false);
    FChromiumWindow->hide();
    hide();
}

void TnFrmChatParvilonClient::Abrir()
{
    FAberto = true;
    // The first tick comes right after the picture's first paint; a picture that is not painted
    // (a window opened covered or minimised) waits the usual interval.
    FAguardandoPrimeiraPintura = true;
    Timer1->start(CIntervaloRetentativaMs);
    if (FChromiumWindow)
        FChromiumWindow->PrepareWindow();
    show();
    SetarModoLoading();
    if (FChromiumWindow)
        FChromiumWindow->ChromiumBrowser()->DeleteCookies();
    setWindowState(Qt::WindowNoState);
}

void TnFrmChatParvilonClient::SetarModoLoading()
{
    FUi->pgc1->setCurrentWidget(FUi->ts2);
    FFecharNoNavigateError = true;
    SetarBotaoMaximizar(false);
}

void TnFrmChatParvilonClient::SetarModoChat()
{
    FUi->pgc1->setCurrentWidget(FUi->ts1);
    // The window may have been activated while only the picture showed, leaving the keyboard
    // focus on no control: the user types into the page without clicking it first.
    FChromiumWindow->setFocus(Qt::OtherFocusReason);
    FFecharNoNavigateError = false;
    SetarBotaoMaximizar(true);
}

void TnFrmChatParvilonClient::SetarBotaoMaximizar(bool AVisivel)
{
    if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint) == AVisivel)
        return;
    // Explicit hints: with none at all Qt would put every button back.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint;
    if (AVisivel)
        flags |= Qt::WindowMaximizeButtonHint;
    // Changed in place on an existing native window: setWindowFlags() would hide it and show it
    // again in the state Qt last heard of, losing a restore asked meanwhile by a second launch.
    QWindow* nativa = windowHandle();
    if (!nativa) {
        setWindowFlags(flags);
        return;
    }
    overrideWindowFlags(flags);
    nativa->setFlags(flags);
}

QString TnFrmChatParvilonClient::MontarUrl(bool AEhBrenhal) { return TnParvilonUtils::MontarUrlChat(AEhBrenhal); }

QString TnFrmChatParvilonClient::GetUrlRoot() const
{
    const QString url = nParvilonTexto::TrimBrancos(TnParserParameters::GetValue(QStringLiteral("Url")));
    const QString minusculas = nParvilonTexto::AsciiMinusculas(url);
    if (minusculas.startsWith(QLatin1String("http://")) || minusculas.startsWith(QLatin1String("https://")))
        return url;
    return QStringLiteral("https://") + url;
}

void TnFrmChatParvilonClient::AbrirUrlNoBrowser(bool AFechar)
{
    TnParvilonUtils::AbrirUrlNoBrowser(MontarUrl(false));
    if (AFechar) {
        SetConfirmarSair(false);
        close();
    }
}

void TnFrmChatParvilonClient::nLabel1Click() { AbrirUrlNoBrowser(true); }

void TnFrmChatParvilonClient::RefreshChat()
{
    FFecharNoNavigateError = true;
    if (FChromiumWindow)
        FChromiumWindow->repaint();
}

// At once, not posted: a posted close would run inside whatever the next notification waits in
// (a dialog, the capture's wait), with the window half gone under it.
void TnFrmChatParvilonClient::Fechar()
{
    SetConfirmarSair(false);
    close();
}

QString TnFrmChatParvilonClient::GetNroSegundosExpirar() const { return QStringLiteral("10"); }

QString TnFrmChatParvilonClient::PegarConteudoArquivo(const QString& ANomeArquivo)
{
    return TnParvilonUtils::PegarConteudoArquivo(ANomeArquivo);
}

void TnFrmChatParvilonClient::Timer1Timer()
{
    Timer1->stop();
    FAguardandoPrimeiraPintura = false;
    // A tick inside a dialog shown before the window opens (the parameter check's) must not
    // create the browser: its first load would already ask the service to log in. Abrir starts
    // the timer again.
    if (!FAberto)
        return;
    if (!FChromiumWindow || (!FChromiumWindow->CreateBrowser() && !FChromiumWindow->Initialized()))
        Timer1->start(CIntervaloRetentativaMs);
}

// The runtime raises these from its own event dispatch; the work is posted to the window so
// that it also reaches the window while a modal dialog runs its loop.
void TnFrmChatParvilonClient::OnLoadEnd() { QCoreApplication::postEvent(this, new QEvent(CMensagemLoadEnd)); }

void TnFrmChatParvilonClient::OnLoadError() { QCoreApplication::postEvent(this, new QEvent(CMensagemLoadError)); }

bool TnFrmChatParvilonClient::event(QEvent* AEvent)
{
    if (AEvent->type() == CMensagemLoadEnd) {
        DoLoadEnd();
        return true;
    }
    if (AEvent->type() == CMensagemLoadError) {
        DoLoadError();
        return true;
    }
    // The user has come to the window: a message's request for attention has done its job.
    if (AEvent->type() == QEvent::WindowActivate && !TnSessaoGrafica::EhClienteWaylandNativo())
        os::endFlash(winId());
    return QWidget::event(AEvent);
}

bool TnFrmChatParvilonClient::eventFilter(QObject* AObjeto, QEvent* AEvent)
{
    if (AObjeto == FUi->img1 && AEvent->type() == QEvent::MouseButtonRelease) {
        nLabel1Click();
        return true;
    }
    // Seen before the picture paints; the zero timer runs once the painted frame has gone out.
    if (AObjeto == FUi->img2 && AEvent->type() == QEvent::Paint && FAguardandoPrimeiraPintura) {
        FAguardandoPrimeiraPintura = false;
        if (Timer1->isActive())
            Timer1->start(0);
    }
    return QWidget::eventFilter(AObjeto, AEvent);
}

void TnFrmChatParvilonClient::DoLoadEnd()
{
    if (FFechando)
        return;
    if (FChromiumWindow) {
        // Loaded: the page's own later loads take as long as they take.
        FChromiumWindow->ChromiumBrowser()->LimitLoadTime = false;
        FChromiumWindow->show();
        FChromiumWindow->raise();
        PosicionarBarraAcessoRemoto();
    }
    wbWebBrowser1NavigateComplete2();
}

void TnFrmChatParvilonClient::wbWebBrowser1NavigateComplete2()
{
    QThread::msleep(200);
    SetarModoChat();
}

void TnFrmChatParvilonClient::DoLoadError()
{
    if (FFechando)
        return;
    bool cancelar = false;
    wbWebBrowser1NavigateError(cancelar);
}

void TnFrmChatParvilonClient::wbWebBrowser1NavigateError(bool& ACancel)
{
    if (!FFecharNoNavigateError)
        return;
    ACancel = true;
    const int resposta = TnParvilonUtils::MyMessageDlg(
        CTextoErroConexao, TnParvilonUtils::mtError, {TnParvilonUtils::mbYes, TnParvilonUtils::mbNo},
        {QStringLiteral("Sim"), QStringLiteral("Não")}, CTituloErroConexao);
    if (resposta != TnParvilonUtils::mrYes) {
        close();
        return;
    }
    try {
        AbrirUrlNoBrowser(true);
        return;
    } catch (const std::exception& e) {
        // The action log could not be written, so the address was not opened: say why, then
        // close as the hand-off would have.
        MostrarErro(TnParvilonUtils::MensagemDaExcecao(e));
    } catch (...) {
        MostrarErro(CMensagemErroDesconhecido);
    }
    SetConfirmarSair(false);
    close();
}

bool TnFrmChatParvilonClient::FormCloseQuery()
{
    bool canClose = true;
    if (ConfirmarSair())
        canClose = PerguntarSimNao(this, QMessageBox::Warning, CTextoSairSemAvaliar);
    if (canClose) {
        ApagarScreenshots();
        // The attendant's control of this desktop ends with the chat.
        try {
            EncerrarServidorRemoto();
        } catch (const EParvilonError& e) {
            MostrarMensagemSimples(this, e.Message());
        }
    }
    return canClose;
}

void TnFrmChatParvilonClient::ApagarScreenshots()
{
    TnParvilonUtils::DeleteFolder(TnParvilonUtils::PegarCriarDiretorio(TnAnexos::CPastaScreenshots), winId());
}

void TnFrmChatParvilonClient::EncerrarSemTela()
{
    FFechando = true;
    FFila.Encerrar();
    ApagarScreenshots();
    // Nobody can be asked or told any more, and the bar cannot be drawn; the server still ends
    // with the chat, where only this connection broke it would go on serving the desktop.
    if (!FTipoServidorRemoto.isEmpty()) {
        const QString tipo = FTipoServidorRemoto;
        FTipoServidorRemoto.clear();
        try {
            TnAssistenciaRemota::EncerrarServidor(tipo);
        } catch (...) {
        }
    }
}

// The rating-confirm click must have run in the page before the browser goes: the process ends
// right after the window, and a closed browser runs no more scripts.
void TnFrmChatParvilonClient::FormClose()
{
    if (!FChromiumWindow)
        return;
    if (TCefBrowser* browser = FChromiumWindow->ChromiumBrowser()->Browser())
        browser->GetMainFrame()->ExecuteJavaScriptAndWait(CJsConfirmarAvaliacao, CEsperaScriptFinalMs);
    FChromiumWindow->ChromiumBrowser()->CloseBrowser(true);
}

void TnFrmChatParvilonClient::closeEvent(QCloseEvent* AEvent)
{
    if (FFechando) {
        AEvent->accept();
        return;
    }
    if (!FormCloseQuery()) {
        AEvent->ignore();
        return;
    }
    // Closing runs nothing else: no queued notification or completion, no timer tick, no input.
    FFechando = true;
    FFila.Encerrar();
    Timer1->stop();
    setEnabled(false);
    FormClose();
    AEvent->accept();
}

void TnFrmChatParvilonClient::Chromium1ProcessMessageReceived(TChromium*, TCefBrowser*, TCefProcessId,
                                                              const ICefProcessMessage& message, bool& Result)
{
    Result = false;
    try {
        if (message && nParvilonTexto::TrimBrancos(message->GetName()) == CNomeMensagem) {
            const QString tipo = message->GetSize() > 0 ? message->GetString(0) : QString();
            FFila.Enfileirar([this, tipo] { Notificar(tipo); });
            Result = true;
        }
    } catch (const std::exception& e) {
        CriarCaixaTextoExterno(QMessageBox::Critical, QString(), TnParvilonUtils::MensagemDaExcecao(e), QMessageBox::Ok,
                               this)
            ->exec();
    }
}

void TnFrmChatParvilonClient::Notificar(const QString& Tipo)
{
    using TAcao = void (*)(TnFrmChatParvilonClient&, const QStringList&);
    struct TLinha {
        const char16_t* Nome;
        TAcao Acao;
    };
    static const TLinha tabela[] = {
        {u"PrintScreenClient", [](TnFrmChatParvilonClient& f, const QStringList&) { f.PrintScreenClient(); }},
        {u"CloseChatWindow",
         [](TnFrmChatParvilonClient& f, const QStringList& c) {
             if (c.size() > 3)
                 TnParvilonUtils::MyMessageDlg(c[2], TnParvilonUtils::mtInformation, {TnParvilonUtils::mbOK},
                                               {QStringLiteral("OK")}, c[1]);
             f.Fechar();
         }},
        {u"CloseChatWindowWithQuery",
         [](TnFrmChatParvilonClient& f, const QStringList& c) {
             if (c.size() < 2 || PerguntarSimNao(&f, QMessageBox::Question, c[1]))
                 TnParvilonUtils::ExecCommandJS(f.FChromiumWindow, CJsCloseChat);
         }},
        {u"OnOpenCall",
         [](TnFrmChatParvilonClient& f, const QStringList&) {
             f.SetConfirmarSair(true);
             TnParvilonUtils::ExecCommandJS(f.FChromiumWindow, CJsBuildRemoteButton);
         }},
        {u"ConnectRemoteAttendantListening",
         [](TnFrmChatParvilonClient& f, const QStringList& c) { f.ConectarAtendenteVNC(c); }},
        {u"QueryClose",
         [](TnFrmChatParvilonClient& f, const QStringList& c) {
             // A missing field reads as empty text: an empty script has nothing to run.
             if (PerguntarSimNao(&f, QMessageBox::Warning, Campo(c, 1)) && !Campo(c, 2).isEmpty())
                 TnParvilonUtils::ExecCommandJS(f.FChromiumWindow, Campo(c, 2));
         }},
        {u"CloseVNCConnection", [](TnFrmChatParvilonClient& f, const QStringList&) { f.DesconectarAtendenteVNC(); }},
        {u"FileUploadClient", [](TnFrmChatParvilonClient& f, const QStringList& c) { f.FileUploadClient(c); }},
        {u"OnReceiveMessage",
         [](TnFrmChatParvilonClient& f, const QStringList&) {
             // A Wayland window is no X window: the toolkit asks the compositor for attention.
             if (TnSessaoGrafica::EhClienteWaylandNativo())
                 QApplication::alert(&f);
             else
                 os::flashWindow(f.winId());
         }},
        {u"Refresh", [](TnFrmChatParvilonClient& f, const QStringList&) { f.RefreshChat(); }},
        {u"RedirectToBrowserAndClose",
         [](TnFrmChatParvilonClient& f, const QStringList&) { f.AbrirUrlNoBrowser(true); }},
    };

    try {
        const QStringList campos = TnParvilonUtils::StrToStrArray(Tipo, u'|');
        if (campos.isEmpty())
            return;
        for (const TLinha& linha : tabela)
            if (campos[0] == QStringView(linha.Nome))
                linha.Acao(*this, campos);
    } catch (const std::exception& e) {
        MostrarMensagemSimples(this, TnParvilonUtils::MensagemDaExcecao(e));
    } catch (...) {
        MostrarMensagemSimples(this, CMensagemErroDesconhecido);
    }
}

QString TnFrmChatParvilonClient::PegarProximoToken(const QString& AStr, int& APos, const QString& ASep)
{
    const qsizetype achado = ASep.isEmpty() ? -1 : AStr.indexOf(ASep, qMax(APos - 1, 0)) + 1;
    const int tamanho = achado > 0 ? int(achado) - APos : int(AStr.size()) - APos + 1;
    QString token;
    if (tamanho > 0)
        token = AStr.mid(qMax(APos, 1) - 1, tamanho);
    APos += tamanho + int(ASep.size());
    return token;
}

QString TnFrmChatParvilonClient::PegarProximoToken(QString& AStr, const QString& ASep)
{
    int pos = 1;
    const QString token = PegarProximoToken(AStr, pos, ASep);
    AStr = pos > AStr.size() ? QString() : AStr.mid(pos - 1);
    return token;
}

QString TnFrmChatParvilonClient::PegarProximoTokenSomente(const QString& AStr, const QString& ASep)
{
    int pos = 1;
    return PegarProximoToken(AStr, pos, ASep);
}
