#include "nAnexos_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"
#include "nSessaoGrafica_U.h"

#include "os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct TnErroJpeg {
    jpeg_error_mgr Padrao;
    std::jmp_buf Salto;
    char Mensagem[JMSG_LENGTH_MAX];
};

[[noreturn]] void SairComErroJpeg(j_common_ptr AInfo)
{
    auto* erro = reinterpret_cast<TnErroJpeg*>(AInfo->err);
    (*AInfo->err->format_message)(AInfo, erro->Mensagem);
    std::longjmp(erro->Salto, 1);
}

// Kept free of C++ objects with destructors: libjpeg reports errors by the long jump. The pixels
// are 32 bits each, blue first in memory (QImage::Format_RGB32 on little-endian machines).
bool Comprimir(const unsigned char* APixels, int ALargura, int AAltura, int ALinha, int AQualidade,
               unsigned char** ASaida, unsigned long* ATamanho, char* AMensagem)
{
    jpeg_compress_struct info;
    TnErroJpeg erro;
    info.err = jpeg_std_error(&erro.Padrao);
    erro.Padrao.error_exit = SairComErroJpeg;
    erro.Mensagem[0] = '\0';
    if (setjmp(erro.Salto)) {
        jpeg_destroy_compress(&info);
        std::snprintf(AMensagem, JMSG_LENGTH_MAX, "%s", erro.Mensagem);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, ASaida, ATamanho);
    info.image_width = static_cast<JDIMENSION>(ALargura);
    info.image_height = static_cast<JDIMENSION>(AAltura);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, AQualidade, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW linhas[16];
        JDIMENSION n = 0;
        for (; n < 16 && info.next_scanline + n < info.image_height; ++n)
            linhas[n] = const_cast<JSAMPROW>(APixels + static_cast<std::size_t>(info.next_scanline + n) * ALinha);
        jpeg_write_scanlines(&info, linhas, n);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The primary screen's part of a picture of the whole desktop, which may be in device pixels.
QImage TelaPrincipalDaArea(const QImage& AArea, const QScreen& ATela)
{
    const QRect desktop = ATela.virtualGeometry();
    if (desktop.width() <= 0 || AArea.width() <= 0)
        return AArea;
    const qreal escala = qreal(AArea.width()) / desktop.width();
    const QRect tela = ATela.geometry().translated(-desktop.topLeft());
    const QRect parte(qRound(tela.x() * escala), qRound(tela.y() * escala), qRound(tela.width() * escala),
                      qRound(tela.height() * escala));
    if (parte == AArea.rect() || !AArea.rect().contains(parte))
        return AArea;
    return AArea.copy(parte);
}

} // namespace

QByteArray TnAnexos::CodificarJpeg(const QImage& AImagem, int AQualidade)
{
    // The screen's own format passes unconverted.
    const QImage rgb = AImagem.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        throw EParvilonError(CTextoFalhaCaptura);
    unsigned char* saida = nullptr;
    unsigned long tamanho = 0;
    char mensagem[JMSG_LENGTH_MAX] = {};
    const bool ok = Comprimir(rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()),
                              AQualidade, &saida, &tamanho, mensagem);
    QByteArray jpeg;
    if (ok)
        jpeg = QByteArray(reinterpret_cast<const char*>(saida), static_cast<qsizetype>(tamanho));
    std::free(saida);
    if (!ok)
        throw EParvilonError(QString::fromLocal8Bit(mensagem));
    return jpeg;
}

void TnAnexos::CapturarTelaPrincipal(const std::function<void(const QImage&)>& AUsar)
{
    QScreen* tela = QGuiApplication::primaryScreen();
    if (!tela)
        throw EParvilonError(CTextoFalhaCaptura);
    // On Wayland neither the toolkit nor XWayland's X server can read the screen (they give a
    // black or empty picture, or nothing): the compositor takes it, for the whole desktop.
    const QString plataforma = QGuiApplication::platformName();
    if (TnSessaoGrafica::EhSessaoWayland()
        && (plataforma == QLatin1String("xcb") || plataforma.startsWith(QLatin1String("wayland")))) {
        AUsar(TelaPrincipalDaArea(CapturarTelaPeloPortal(CLimitePortalMs), *tela));
        return;
    }
    const qreal escala = tela->devicePixelRatio();
    const QRect area(tela->geometry().topLeft() * escala, tela->size() * escala);
    const auto usarPixels = [&](const std::uint8_t* APixels, std::size_t ABytesPorLinha) {
        AUsar(
            QImage(APixels, area.width(), area.height(), static_cast<qsizetype>(ABytesPorLinha), QImage::Format_RGB32));
    };
    // The system's own grab reads the display the toolkit draws on only under X11.
    if (plataforma == QLatin1String("xcb")
        && os::grabScreenRect(area.x(), area.y(), area.width(), area.height(), usarPixels))
        return;
    AUsar(tela->grabWindow(0).toImage());
}

QByteArray TnParvilonUtils::CapturaTelaJpg(QWidget* AWinControl)
{
    QByteArray jpeg;
    TnAnexos::CapturarTelaPrincipal(
        [&jpeg](const QImage& ATela) { jpeg = TnAnexos::CodificarJpeg(ATela, TnAnexos::CQualidadeJpeg); });
    if (AWinControl)
        AWinControl->update();
    return jpeg;
}

QString TnAnexos::NomeArquivoScreenshot(const QDateTime& AMomento)
{
    return QStringLiteral("ScreenShot_") + AMomento.toString(QStringLiteral("ddMMyyyyHHmmss")) + QStringLiteral(".jpg");
}

void TnAnexos::GravarBytes(const QByteArray& ABytes, const QString& APath)
{
    // The user's alone and never through a link: in the data folder no link on the way counts,
    // elsewhere the file itself.
    const QString dados = QDir::cleanPath(TnParvilonUtils::PegarPastaDados());
    const QString base = QDir::cleanPath(QFileInfo(APath).absoluteFilePath()).startsWith(dados + u'/')
        ? dados
        : QFileInfo(APath).absolutePath();
    TnParvilonUtils::GravarBytesPrivado(ABytes, APath, base);
}
