#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

#include "os.h"

namespace {

const QString CNomeInicio = QStringLiteral("\"name\":\"");
const QString CNomeFim = QStringLiteral("\",\"size\"");
const QString CUrlInicio = QStringLiteral("\"url\":\"");
const QString CUrlFim = QStringLiteral("\",\"thumbnailUrl\"");

QString RemoverPrimeira(QString _AText, const QString& _AMarcador)
{
    const qsizetype posicao = _AText.indexOf(_AMarcador);
    if (posicao >= 0)
        _AText.remove(posicao, _AMarcador.size());
    return _AText;
}

QString ValorEntre(const QString& _AText, const QString& _AInicio, const QString& _AFim)
{
    return RemoverPrimeira(RemoverPrimeira(TnParvilonUtils::PegarTextoEntre(_AText, _AInicio, _AFim), _AInicio), _AFim);
}

} // namespace

QString TnParvilonUtils::PegarTextoEntre(const QString& _AText, const QString& _AInicio, const QString& _AFim)
{
    // Positions count from 1, and 0 stands for a marker that does not occur.
    const qsizetype p1 = _AText.indexOf(_AInicio) + 1;
    const qsizetype p2 = _AText.indexOf(_AFim) + 1;
    const qsizetype tamanho = p2 - p1 + _AFim.size();
    if (tamanho <= 0)
        return QString();
    return _AText.mid(p1 == 0 ? 0 : p1 - 1, tamanho);
}

TThreadHttpPost::TMetodo TnAnexos::MetodoUpload(std::function<QString()> _APegarUrlRoot,
                                                const QString& _AArquivo, TThreadHttpPost& _AWorker)
{
    TThreadHttpPost* worker = &_AWorker;
    return std::make_shared<std::function<QString()>>([worker, _APegarUrlRoot, _AArquivo] {
        struct TnMarcarTerminado {
            TThreadHttpPost* Worker;
            ~TnMarcarTerminado() { Worker->Terminate(); }
        } marcar{worker};
        return TnParvilonUtils::SendPostData(_APegarUrlRoot() + CUploadPath, _AArquivo);
    });
}

QString TnAnexos::ScriptEnabledButton(const QString& _ASeletor)
{
    return QStringLiteral("enabledButton(\"") + _ASeletor + QStringLiteral("\")");
}

QString TnAnexos::ScriptUploadFile(const QString& _ANome, const QString& _AUrl)
{
    return QStringLiteral("uploadFile(\"") + _ANome + QStringLiteral("\", \"") + _AUrl + QStringLiteral("\")");
}

TnAnexos::TnRetornoUpload TnAnexos::LerRetornoUpload(const QString& _ARetorno, const QString& _AErro,
                                                     const QString& _APrefixoErro)
{
    TnRetornoUpload retorno;
    if (!_AErro.isEmpty()) {
        retorno.MensagemErro = _APrefixoErro + QLatin1Char(' ') + _AErro;
        return retorno;
    }
    // The body was read in the ANSI code page; the service writes the name in UTF-8.
    const std::string bytesNome = os::toAnsi(ValorEntre(_ARetorno, CNomeInicio, CNomeFim).toStdU16String());
    const QString nome = QString::fromUtf8(bytesNome.data(), static_cast<qsizetype>(bytesNome.size()));
    const QString url = ValorEntre(_ARetorno, CUrlInicio, CUrlFim);
    retorno.ScriptUploadFile = ScriptUploadFile(nome, url);
    return retorno;
}
