#include "nFrmChatParvilonClient_U.h"

#include "cef_chromium.h"
#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QThread>
#include <QWindow>

namespace {

// However the request ends, the window comes back, repainted with its browser view.
class TnMostrarAoSair {
public:
    explicit TnMostrarAoSair(TnFrmChatParvilonClient& _AForm) : FForm(_AForm) {}
    TnMostrarAoSair(const TnMostrarAoSair&) = delete;
    TnMostrarAoSair& operator=(const TnMostrarAoSair&) = delete;
    ~TnMostrarAoSair()
    {
        FForm.show();
        FForm.update();
        if (FForm.FChromiumWindow)
            FForm.FChromiumWindow->update();
    }

private:
    TnFrmChatParvilonClient& FForm;
};

// The window system unmaps asynchronously: wait until the window is really off the screen, so
// that the wait that follows is spent redrawing what lay beneath it.
void AguardarSairDaTela(QWidget& _AForm)
{
    QWindow* janela = _AForm.windowHandle();
    QDeadlineTimer limite(2000);
    while (janela && janela->isExposed() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

// A worker found ended is destroyed; its completion, if still pending, runs first.
void DestruirTerminado(std::unique_ptr<TThreadHttpPost>& _AWorker)
{
    if (!_AWorker)
        return;
    _AWorker->WaitFor();
    _AWorker.reset();
}

} // namespace

void TnFrmChatParvilonClient::PrintScreenClient()
{
    hide();
    TnMostrarAoSair mostrar(*this);
    if (FThreadScreenshot && !FThreadScreenshot->Terminated())
        return;
    DestruirTerminado(FThreadScreenshot);

    AguardarSairDaTela(*this);
    QThread::msleep(500);
    const QByteArray jpeg = TnParvilonUtils::CapturaTelaJpg(this);

    const QString ANomeArqCompleto = TnParvilonUtils::PegarCriarDiretorio(TnAnexos::CPastaScreenshots)
        + TnAnexos::NomeArquivoScreenshot(QDateTime::currentDateTime());
    TnAnexos::GravarBytes(jpeg, ANomeArqCompleto);

    FThreadScreenshot = std::make_unique<TThreadHttpPost>();
    FThreadScreenshot->SetMetodo(
        TnAnexos::MetodoUpload([this] { return GetUrlRoot(); }, ANomeArqCompleto, *FThreadScreenshot));
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("notifySendPrintScreen()"));
    FThreadScreenshot->OnTerminate = [this](TThreadHttpPost& _AWorker) { ThreadScreenshotTerminate(_AWorker); };
    FThreadScreenshot->Start();
}

void TnFrmChatParvilonClient::FileUploadClient(const QStringList& _ACampos)
{
    if (FThreadUpload && !FThreadUpload->Terminated())
        return;
    DestruirTerminado(FThreadUpload);

    const QString AFile = TnParvilonUtils::PromptOpenFile(QStringList());
    if (AFile.isEmpty())
        return;
    // A notification without its list of extensions allows nothing, as an empty list does.
    if (!TnAnexos::ArquivoPermitido(AFile, _ACampos.value(1))) {
        TnParvilonUtils::ExecCommandJS(FChromiumWindow, TnAnexos::ScriptEnabledButton(TnAnexos::CBotaoArquivo));
        TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("processfailSendFile()"));
        return;
    }

    FThreadUpload = std::make_unique<TThreadHttpPost>();
    FThreadUpload->SetMetodo(TnAnexos::MetodoUpload([this] { return GetUrlRoot(); }, AFile, *FThreadUpload));
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, QStringLiteral("notifySendFile()"));
    FThreadUpload->OnTerminate = [this](TThreadHttpPost& _AWorker) { ThreadUploadTerminate(_AWorker); };
    FThreadUpload->Start();
}

void TnFrmChatParvilonClient::ThreadScreenshotTerminate(TThreadHttpPost& _AWorker)
{
    TratarRetornoUpload(_AWorker, TnAnexos::CBotaoScreenshot, TnAnexos::CPrefixoErroUpload);
}

void TnFrmChatParvilonClient::ThreadUploadTerminate(TThreadHttpPost& _AWorker)
{
    TratarRetornoUpload(_AWorker, TnAnexos::CBotaoArquivo, TnAnexos::CPrefixoErroUpload);
}

void TnFrmChatParvilonClient::TratarRetornoUpload(TThreadHttpPost& _AWorker, const QString& _ASeletor,
                                                  const QString& _APrefixoErro)
{
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, TnAnexos::ScriptEnabledButton(_ASeletor));
    const TnAnexos::TnRetornoUpload retorno =
        TnAnexos::LerRetornoUpload(_AWorker.Retorno(), _AWorker.Erro(), _APrefixoErro);
    if (!retorno.MensagemErro.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QString(), retorno.MensagemErro, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    TnParvilonUtils::ExecCommandJS(FChromiumWindow, retorno.ScriptUploadFile);
}
