#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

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

// The member stands in the answer: its start marker, and its end marker somewhere after it.
bool TemCampo(const QString& _AText, const QString& _AInicio, const QString& _AFim)
{
    const qsizetype inicio = _AText.indexOf(_AInicio);
    return inicio >= 0 && _AText.indexOf(_AFim, inicio + _AInicio.size()) >= 0;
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
    const bool temNome = TemCampo(_ARetorno, CNomeInicio, CNomeFim);
    const bool temUrl = TemCampo(_ARetorno, CUrlInicio, CUrlFim);
    if (!temNome || !temUrl) {
        const QString faltam = !temNome && !temUrl ? QStringLiteral("o nome e o endereço")
                               : !temNome          ? QStringLiteral("o nome")
                                                   : QStringLiteral("o endereço");
        retorno.MensagemErro = _APrefixoErro + QLatin1Char(' ')
            + QStringLiteral("A resposta do serviço não traz %1 do arquivo enviado.").arg(faltam);
        return retorno;
    }
    const QString nome = ValorEntre(_ARetorno, CNomeInicio, CNomeFim);
    const QString url = ValorEntre(_ARetorno, CUrlInicio, CUrlFim);
    retorno.ScriptUploadFile = ScriptUploadFile(nome, url);
    return retorno;
}
