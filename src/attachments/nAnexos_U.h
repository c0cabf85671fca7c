#pragma once

// The pieces of screenshots and file uploads that the chat window puts together: the JPEG
// encoder, the screenshot file, the file checks, the upload callable and the reading of the
// service's answer.

#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QWidget;

// A screenshot that could not be taken where the desktop itself must take it (the portal of a
// Wayland session): reported like a failed upload, so the page gets its button back.
class EParvilonErroCaptura : public EParvilonError {
public:
    using EParvilonError::EParvilonError;
};

class TnAnexos {
public:
    TnAnexos() = delete;

    static inline const QString CUploadPath = QStringLiteral("/arquivo/upload");
    static inline const QString CPastaScreenshots = QStringLiteral("temp\\Parvilon_screenshots\\");
    static inline const QString CBotaoScreenshot = QStringLiteral(".screenshot-button");
    static inline const QString CBotaoArquivo = QStringLiteral(".fileinput-button");
    static inline const QString CPrefixoErroUpload = QStringLiteral("Ocorreu um erro ao enviar a imagem:");
    static inline const QString CTextoFalhaCaptura = QStringLiteral("Não foi possível capturar a tela.");
    static inline const QString CTituloEscolhaArquivo = QStringLiteral("Selecione um arquivo para enviar ao atendente");
    static constexpr qint32 CLimiteArquivoMb = 10;
    static constexpr int CQualidadeJpeg = 90;

    // Hands the whole primary screen to AUsar, in the screen's own pixels; the image may stand
    // on memory that is valid only during the call.
    static void CapturarTelaPrincipal(const std::function<void(const QImage&)>& AUsar);
    // The whole desktop as the compositor's screenshot portal hands it over; raises
    // EParvilonErroCaptura with the reason when no picture came within ALimiteMs.
    static QImage CapturarTelaPeloPortal(int ALimiteMs);
    static constexpr int CLimitePortalMs = 25000;
    // Baseline JPEG (JFIF), 24-bit colour, of any image.
    static QByteArray CodificarJpeg(const QImage& AImagem, int AQualidade);
    // "ScreenShot_" + ddmmyyyyhhmmss + ".jpg".
    static QString NomeArquivoScreenshot(const QDateTime& AMomento);
    // Writes the bytes, replacing a file of the same name; raises EParvilonError on failure.
    static void GravarBytes(const QByteArray& ABytes, const QString& APath);

    // The text after the last dot of the file's name (the path's part after the last separator or
    // drive colon); empty without a dot.
    static QString PegarExtensao(const QString& APath);
    // The size limit and the page's list of extensions (";"-separated).
    static bool ArquivoPermitido(const QString& APath, const QString& AExtensoes);

    // Posts AArquivo to the service root followed by the upload path and, however the post
    // ends, marks AWorker terminated before returning or passing the error on. The service
    // root is read on the worker's thread.
    static TThreadHttpPost::TMetodo MetodoUpload(std::function<QString()> APegarUrlRoot, const QString& AArquivo,
                                                 TThreadHttpPost& AWorker);

    // What one post may take: connecting (proxy included), a transfer below 1 byte/s, and the
    // size of the answer read.
    struct TnLimitesUpload {
        int ConexaoMs = 30000;
        int SemProgressoS = 60;
        qint64 RespostaMaxBytes = 1024 * 1024;
    };
    static TnLimitesUpload LimitesUpload();
    // For tests only: shorter limits for the stall cases. The defaults above are the shipped ones.
    static void SetLimitesUploadParaTestes(const TnLimitesUpload& ALimites);

    static QString ScriptEnabledButton(const QString& ASeletor);
    static QString ScriptUploadFile(const QString& ANome, const QString& AUrl);

    // What the page or the user learns from an ended upload worker.
    struct TnRetornoUpload {
        QString MensagemErro; // not empty: show it in the error box
        QString ScriptUploadFile; // otherwise: run it in the page
    };
    static TnRetornoUpload LerRetornoUpload(const QString& ARetorno, const QString& AErro, const QString& APrefixoErro);
};

// The attachments' part of the shared helpers.
namespace TnParvilonUtils {

QByteArray CapturaTelaJpg(QWidget* AWinControl);
QString SendPostData(const QString& AUrl, const QString& APath);
// ADono owns the dialog, so that it stays above that window.
QString PromptOpenFile(const QStringList& AExtensoesPermitidas, QWidget* ADono);
qint64 GetFileSize(const QString& AFileName);
qint64 ConvertMbToBytes(qint32 AMb);
bool FileSizeGreaterThanMbSize(const QString& AFileName, qint32 AMbLimit);
bool InArrayIgnoreCase(const QString& AText, const QStringList& AArray);
QString PadronizarString(const QString& AText);
QString PegarTextoEntre(const QString& AText, const QString& AInicio, const QString& AFim);

} // namespace TnParvilonUtils
