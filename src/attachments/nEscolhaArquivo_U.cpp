#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"

#include "os.h"

#include <QFileDialog>

QString TnParvilonUtils::PromptOpenFile(const QStringList& _AExtensoesPermitidas, QWidget* _ADono)
{
    QFileDialog dialogo(_ADono, TnAnexos::CTituloEscolhaArquivo);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    if (!_AExtensoesPermitidas.isEmpty()) {
        QStringList padroes;
        for (const QString& extensao : _AExtensoesPermitidas)
            padroes << QStringLiteral("*.") + extensao.toLower();
        dialogo.setNameFilter(padroes.join(QLatin1Char(' ')));
        dialogo.setDefaultSuffix(_AExtensoesPermitidas.first().toLower());
    }
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().first();
}

qint64 TnParvilonUtils::GetFileSize(const QString& _AFileName)
{
    return os::fileSize(_AFileName.toStdU16String());
}

qint64 TnParvilonUtils::ConvertMbToBytes(qint32 _AMb)
{
    // In 32 bits as the callers expect; right from -2048 to 2047, and unsigned arithmetic keeps
    // an overflow defined.
    return static_cast<qint32>(static_cast<quint32>(_AMb) * 1048576u);
}

bool TnParvilonUtils::FileSizeGreaterThanMbSize(const QString& _AFileName, qint32 _AMbLimit)
{
    return GetFileSize(_AFileName) > ConvertMbToBytes(_AMbLimit);
}

bool TnParvilonUtils::InArrayIgnoreCase(const QString& _AText, const QStringList& _AArray)
{
    const QString procurado = PadronizarString(_AText);
    for (const QString& elemento : _AArray)
        if (PadronizarString(elemento) == procurado)
            return true;
    return false;
}

QString TnParvilonUtils::PadronizarString(const QString& _AText)
{
    return nParvilonTexto::AsciiMinusculas(nParvilonTexto::TrimBrancos(_AText));
}

QString TnAnexos::PegarExtensao(const QString& _APath)
{
    qsizetype inicioNome = 0;
    for (qsizetype i = _APath.size() - 1; i >= 0; --i) {
        const QChar c = _APath.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) {
            inicioNome = i + 1;
            break;
        }
    }
    const qsizetype ponto = _APath.lastIndexOf(QLatin1Char('.'));
    if (ponto < inicioNome)
        return QString();
    return _APath.mid(ponto + 1);
}

bool TnAnexos::ArquivoPermitido(const QString& _APath, const QString& _AExtensoes)
{
    if (TnParvilonUtils::FileSizeGreaterThanMbSize(_APath, CLimiteArquivoMb))
        return false;
    return TnParvilonUtils::InArrayIgnoreCase(PegarExtensao(_APath),
                                              TnParvilonUtils::StrToStrArray(_AExtensoes, QLatin1Char(';')));
}
