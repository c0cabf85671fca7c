#include "nFrmChatParvilonClient_U.h"
#include "nParvilonArquivos_U.h"

#include "cef_chromium.h"
#include "nAnexos_U.h"
#include "nAssistenciaRemota_U.h"
#include "nCaixaTextoExterno_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>

namespace {

// The window system unmaps asynchronously: wait until the window is really off the screen, so
// that the wait that follows is spent redrawing what lay beneath it.
void AguardarSairDaTela(QWidget& AForm)
{
    QWindow* janela = AForm.windowHandle();
    QDeadlineTimer limite(2000);
    while (janela && janela->isExposed() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

// A worker found ended is destroyed; its completion, if still pending, is queued first.
void DestruirTerminado(std::unique_ptr<TThreadHttpPost>& AWorker)
{
    if (!AWorker)
        return;
    AWorker->WaitFor();
    AWorker.reset();
}

} // namespace

void TnFrmChatParvilonClient::PrintScreenClient()
{
    // Over plain http from another computer the request may not be the service's own.
    if (PaginaEmHttpDeOutroComputador() && !PerguntarPermissao(TnAssistenciaRemota::CPerguntaCapturaTela)) {
        TnParvilonUtils::ExecCommandJS(
            FChromiumWindow, TnAssistenciaRemota::ScriptAvisarAtendente(TnAssistenciaRemota::CAvisoCapturaRecusada));
        TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("enabledButton(\".screenshot-button\")"));
        return;
    }
    hide();
    // However the request ends, the window comes back, repainted with its browser view, unless
    // it was closed meanwhile (a load-error answer in the wait).
    const auto mostrar = qScopeGuard([this] {
        if (FFechando)
            return;
        show();
        update();
        if (FChromiumWindow)
            FChromiumWindow->update();
    });
    if (FThreadScreenshot && !FThreadScreenshot->Terminated())
        return;
    DestruirTerminado(FThreadScreenshot);

    AguardarSairDaTela(*this);
    QThread::msleep(500);
    QByteArray jpeg;
    try {
        jpeg = TnParvilonUtils::CapturaTelaJpg(this);
    } catch (const EParvilonErroCaptura& e) {
        // The page is waiting for its picture: it learns of the failure as of a failed upload.
        EnfileirarRetornoUpload(QString(), e.Message(), TnAnexos::CBotaoScreenshot);
        return;
    }
    // The portal's answer is awaited in an event loop, where the window may have been closed.
    if (FFechando)
        return;

    const QString ANomeArqCompleto = TnParvilonUtils::PegarCriarDiretorioPrivado(TnAnexos::CPastaScreenshots)
        + TnAnexos::NomeArquivoScreenshot(QDateTime::currentDateTime());
    TnAnexos::GravarBytes(jpeg, ANomeArqCompleto);

    FThreadScreenshot = std::make_unique<TThreadHttpPost>();
    FThreadScreenshot->SetMetodo(
        TnAnexos::MetodoUpload([this] { return GetUrlRoot(); }, ANomeArqCompleto, *FThreadScreenshot));
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("notifySendPrintScreen()"));
    FThreadScreenshot->OnTerminate = [this](TThreadHttpPost& AWorker) { ThreadScreenshotTerminate(AWorker); };
    IniciarWorker(FThreadScreenshot, TnAnexos::CBotaoScreenshot);
}

void TnFrmChatParvilonClient::FileUploadClient(const QStringList& ACampos)
{
    if (FThreadUpload && !FThreadUpload->Terminated())
        return;
    DestruirTerminado(FThreadUpload);

    const QString AFile = TnParvilonUtils::PromptOpenFile(QStringList(), this);
    if (AFile.isEmpty())
        return;
    // A notification without its list of extensions allows nothing, as an empty list does.
    if (!TnAnexos::ArquivoPermitido(AFile, ACampos.value(1))) {
        TnParvilonUtils::ExecCommandJS(FChromiumWindow, TnAnexos::ScriptEnabledButton(TnAnexos::CBotaoArquivo));
        TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("processfailSendFile()"));
        return;
    }

    FThreadUpload = std::make_unique<TThreadHttpPost>();
    FThreadUpload->SetMetodo(TnAnexos::MetodoUpload([this] { return GetUrlRoot(); }, AFile, *FThreadUpload));
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("notifySendFile()"));
    FThreadUpload->OnTerminate = [this](TThreadHttpPost& AWorker) { ThreadUploadTerminate(AWorker); };
    IniciarWorker(FThreadUpload, TnAnexos::CBotaoArquivo);
}

void TnFrmChatParvilonClient::IniciarWorker(std::unique_ptr<TThreadHttpPost>& AWorker, const QString& ASeletor)
{
    try {
        AWorker->Start();
    } catch (const std::exception& e) {
        // No thread, no upload: reported like any failed one, and the kind is free again.
        AWorker.reset();
        EnfileirarRetornoUpload(QString(), TnParvilonUtils::MensagemDaExcecao(e), ASeletor);
    }
}

void TnFrmChatParvilonClient::ThreadScreenshotTerminate(TThreadHttpPost& AWorker)
{
    EnfileirarRetornoUpload(AWorker.Retorno(), AWorker.Erro(), TnAnexos::CBotaoScreenshot);
}

void TnFrmChatParvilonClient::ThreadUploadTerminate(TThreadHttpPost& AWorker)
{
    EnfileirarRetornoUpload(AWorker.Retorno(), AWorker.Erro(), TnAnexos::CBotaoArquivo);
}

// In the notifications' order: a request arriving while the error box is open waits for it.
void TnFrmChatParvilonClient::EnfileirarRetornoUpload(const QString& ARetorno, const QString& AErro,
                                                      const QString& ASeletor)
{
    FFila.Enfileirar([this, ARetorno, AErro, ASeletor] {
        TratarRetornoUpload(ARetorno, AErro, ASeletor, TnAnexos::CPrefixoErroUpload);
    });
}

void TnFrmChatParvilonClient::TratarRetornoUpload(const QString& ARetorno, const QString& AErro,
                                                  const QString& ASeletor, const QString& APrefixoErro)
{
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, TnAnexos::ScriptEnabledButton(ASeletor));
    const TnAnexos::TnRetornoUpload retorno = TnAnexos::LerRetornoUpload(ARetorno, AErro, APrefixoErro);
    if (!retorno.MensagemErro.isEmpty()) {
        CriarCaixaTextoExterno(QMessageBox::Critical, QString(), retorno.MensagemErro, QMessageBox::Ok, this)->exec();
        return;
    }
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, retorno.ScriptUploadFile);
}
