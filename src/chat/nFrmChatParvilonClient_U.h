#pragma once

// The support chat window: the embedded chat page, its waiting picture, its closing rules and
// the page bridge (notifications from the page, scripts into the page).

#include "cef_process_message.h"
#include "nFilaNotificacoes_U.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class QPushButton;
class TCefBrowser;
class TChromium;
class TChromiumWindow;
class TThreadHttpPost;

namespace Ui {
class nFrmChatParvilonClient;
}

// Registers the page bridge's script extension; the runtime's start-up callback calls it once
// when the page engine has been initialised.
void RegistrarExtensaoNotificar();

class TnFrmChatParvilonClient : public QWidget {
    Q_OBJECT

public:
    explicit TnFrmChatParvilonClient(QWidget* AParent = nullptr);
    ~TnFrmChatParvilonClient() override;

    void Iniciar();
    void Abrir();

    static QString MontarUrl(bool AEhBrenhal);
    QString GetUrlRoot() const;
    void AbrirUrlNoBrowser(bool AFechar);
    void RefreshChat();
    void Fechar();
    // The end of a run whose display went away: the window can no longer close, but the files
    // and programs it owns are dealt with as a close would.
    void EncerrarSemTela();
    QString GetNroSegundosExpirar() const;
    static QString PegarConteudoArquivo(const QString& ANomeArquivo);

    // Runs the action of one notification text of the page.
    void Notificar(const QString& Tipo);

    static QString PegarProximoToken(const QString& AStr, int& APos, const QString& ASep);
    static QString PegarProximoToken(QString& AStr, const QString& ASep);
    static QString PegarProximoTokenSomente(const QString& AStr, const QString& ASep);

    bool ConfirmarSair() const { return FConfirmarSair; }
    void SetConfirmarSair(bool AValue) { FConfirmarSair = AValue; }

    int PaddingRight() const { return FPaddingRight; }
    void SetPaddingRight(int AValue) { FPaddingRight = AValue; }
    int PaddingBottom() const { return FPaddingBottom; }
    void SetPaddingBottom(int AValue) { FPaddingBottom = AValue; }
    std::function<void()> OnAfterAbrirChat;

    // Screenshots and file uploads (attachments/).
    void PrintScreenClient();
    void FileUploadClient(const QStringList& ACampos);

    // Remote assistance towards the attendant (remote/). A VNC server starts only once the user
    // allows it, shows a bar while it runs, and ends with the chat.
    void ConectarAtendenteVNC(const QStringList& ACampos);
    void DesconectarAtendenteVNC();
    // The kind ("real", "tight") of the VNC server the launcher started and has not ended, or empty.
    QString TipoServidorRemoto() const { return FTipoServidorRemoto; }

    TChromiumWindow* FChromiumWindow = nullptr;

protected:
    bool event(QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvent) override;

private:
    void SetarModoLoading();
    void SetarModoChat();
    void SetarBotaoMaximizar(bool AVisivel);

    // The user's yes to something the attendant asks of their desktop, in a native box.
    bool PerguntarPermissao(const QString& APergunta);
    // Whether the page that asks is served over plain http from another computer, where
    // anyone on the way could have written the request.
    bool PaginaEmHttpDeOutroComputador() const;
    void CriarBarraAcessoRemoto();
    void SetarBarraAcessoRemoto(bool AVisivel);
    void PosicionarBarraAcessoRemoto();
    // Ends the server the launcher started, if one runs, with its kind's disconnect commands.
    void EncerrarServidorRemoto();
    void VerificarServidorRemoto();

    void OnLoadEnd();
    void OnLoadError();
    void DoLoadEnd();
    void DoLoadError();
    void wbWebBrowser1NavigateComplete2();
    void wbWebBrowser1NavigateError(bool& ACancel);
    void Timer1Timer();
    void nLabel1Click();
    bool FormCloseQuery();
    void ApagarScreenshots();
    void FormClose();

    void Chromium1ProcessMessageReceived(TChromium* Sender, TCefBrowser* browser, TCefProcessId sourceProcess,
                                         const ICefProcessMessage& message, bool& Result);

    std::unique_ptr<Ui::nFrmChatParvilonClient> FUi;
    QTimer* Timer1 = nullptr;

    int FPaddingRight = 0;
    int FPaddingBottom = 0;

    bool FConfirmarSair = false;
    // Set by Abrir: no browser, hence no request to the service, before the window opens.
    bool FAberto = false;
    // From Abrir to the waiting picture's first paint: the browser, and with the first one the
    // engine, comes right after that paint, so that the picture shows as early as it can.
    bool FAguardandoPrimeiraPintura = false;
    // Set once a close was allowed: a close request arriving while the last script runs just closes.
    bool FFechando = false;
    bool FFecharNoNavigateError = false;
    QString FTipoServidorRemoto;
    QWidget* FBarraAcessoRemoto = nullptr;
    // Watches, where the system shows it, that the server still runs: one the attendant's
    // viewer ended takes the bar with it.
    QTimer* FVigiaServidorRemoto = nullptr;
    QString FMarcaServidorRemoto;
    std::unique_ptr<TThreadHttpPost> FThreadUpload;
    std::unique_ptr<TThreadHttpPost> FThreadScreenshot;

    // Notifications and upload completions, one at a time; dropped once the window closes.
    TnFilaNotificacoes FFila{this};

    // Upload completions (attachments/): each handler receives the worker that ended and queues
    // what it left, since the worker may be gone by the time its turn comes.
    void ThreadScreenshotTerminate(TThreadHttpPost& AWorker);
    void ThreadUploadTerminate(TThreadHttpPost& AWorker);
    void EnfileirarRetornoUpload(const QString& ARetorno, const QString& AErro, const QString& ASeletor);
    void TratarRetornoUpload(const QString& ARetorno, const QString& AErro, const QString& ASeletor,
                             const QString& APrefixoErro);
    // Starts a new upload worker; one whose thread cannot be made is a failed upload.
    void IniciarWorker(std::unique_ptr<TThreadHttpPost>& AWorker, const QString& ASeletor);
};

// The chat's part of the shared helpers.
namespace TnParvilonUtils {

void ExecCommandJS(TChromiumWindow* AChrome, const QString& AJSCommand);

} // namespace TnParvilonUtils
