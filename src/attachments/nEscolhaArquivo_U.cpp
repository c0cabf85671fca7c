#include "nAnexos_U.h"
#include "nDialogoArquivo_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"

#include "nTextoOs_U.h"
#include "os.h"

QString TnParvilonUtils::PromptOpenFile(const QStringList& AExtensoesPermitidas, QWidget* ADono)
{
    TnDialogoArquivo dialogo(ADono, TnAnexos::CTituloEscolhaArquivo);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    if (!AExtensoesPermitidas.isEmpty()) {
        QStringList padroes;
        for (const QString& extensao : AExtensoesPermitidas)
            padroes << QStringLiteral("*.") + extensao.toLower();
        dialogo.setNameFilter(padroes.join(QLatin1Char(' ')));
        dialogo.setDefaultSuffix(AExtensoesPermitidas.first().toLower());
    }
    if (dialogo.exec() != QDialog::Accepted)
        return QString();
    return dialogo.ArquivoEscolhido();
}

qint64 TnParvilonUtils::GetFileSize(const QString& AFileName) { return os::fileSize(nTextoOs::ParaOs(AFileName)); }

qint64 TnParvilonUtils::ConvertMbToBytes(qint32 AMb)
{
    // In 32 bits as the callers expect; right from -2048 to 2047, and unsigned arithmetic keeps
    // an overflow defined.
    return static_cast<qint32>(static_cast<quint32>(AMb) * 1048576u);
}

bool TnParvilonUtils::FileSizeGreaterThanMbSize(const QString& AFileName, qint32 AMbLimit)
{
    return GetFileSize(AFileName) > ConvertMbToBytes(AMbLimit);
}

bool TnParvilonUtils::InArrayIgnoreCase(const QString& AText, const QStringList& AArray)
{
    const QString procurado = PadronizarString(AText);
    for (const QString& elemento : AArray)
        if (PadronizarString(elemento) == procurado)
            return true;
    return false;
}

QString TnParvilonUtils::PadronizarString(const QString& AText)
{
    return nParvilonTexto::AsciiMinusculas(nParvilonTexto::TrimBrancos(AText));
}

QString TnAnexos::PegarExtensao(const QString& APath)
{
    qsizetype inicioNome = 0;
    for (qsizetype i = APath.size() - 1; i >= 0; --i) {
        const QChar c = APath.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) {
            inicioNome = i + 1;
            break;
        }
    }
    const qsizetype ponto = APath.lastIndexOf(QLatin1Char('.'));
    if (ponto < inicioNome)
        return QString();
    return APath.mid(ponto + 1);
}

bool TnAnexos::ArquivoPermitido(const QString& APath, const QString& AExtensoes)
{
    if (TnParvilonUtils::FileSizeGreaterThanMbSize(APath, CLimiteArquivoMb))
        return false;
    return TnParvilonUtils::InArrayIgnoreCase(PegarExtensao(APath),
                                              TnParvilonUtils::StrToStrArray(AExtensoes, QLatin1Char(';')));
}
