#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

namespace {

const QString CNomeInicio = QStringLiteral("\"name\":\"");
const QString CNomeFim = QStringLiteral("\",\"size\"");
const QString CUrlInicio = QStringLiteral("\"url\":\"");
const QString CUrlFim = QStringLiteral("\",\"thumbnailUrl\"");

QString RemoverPrimeira(QString AText, const QString& AMarcador)
{
    const qsizetype posicao = AText.indexOf(AMarcador);
    if (posicao >= 0)
        AText.remove(posicao, AMarcador.size());
    return AText;
}

// The member stands in the answer: its start marker, and its end marker somewhere after it.
bool TemCampo(const QString& AText, const QString& AInicio, const QString& AFim)
{
    const qsizetype inicio = AText.indexOf(AInicio);
    return inicio >= 0 && AText.indexOf(AFim, inicio + AInicio.size()) >= 0;
}

QString ValorEntre(const QString& AText, const QString& AInicio, const QString& AFim)
{
    return RemoverPrimeira(RemoverPrimeira(TnParvilonUtils::PegarTextoEntre(AText, AInicio, AFim), AInicio), AFim);
}

} // namespace

QString TnParvilonUtils::PegarTextoEntre(const QString& AText, const QString& AInicio, const QString& AFim)
{
    // Positions count from 1, and 0 stands for a marker that does not occur.
    const qsizetype p1 = AText.indexOf(AInicio) + 1;
    const qsizetype p2 = AText.indexOf(AFim) + 1;
    const qsizetype tamanho = p2 - p1 + AFim.size();
    if (tamanho <= 0)
        return QString();
    return AText.mid(p1 == 0 ? 0 : p1 - 1, tamanho);
}

TThreadHttpPost::TMetodo TnAnexos::MetodoUpload(std::function<QString()> APegarUrlRoot, const QString& AArquivo,
                                                TThreadHttpPost& AWorker)
{
    TThreadHttpPost* worker = &AWorker;
    return std::make_shared<std::function<QString()>>([worker, APegarUrlRoot, AArquivo] {
        struct TnMarcarTerminado {
            TThreadHttpPost* Worker;
            ~TnMarcarTerminado() { Worker->Terminate(); }
        } marcar{worker};
        return TnParvilonUtils::SendPostData(APegarUrlRoot() + CUploadPath, AArquivo);
    });
}

QString TnAnexos::ScriptEnabledButton(const QString& ASeletor)
{
    return QStringLiteral("enabledButton(\"") + ASeletor + QStringLiteral("\")");
}

QString TnAnexos::ScriptUploadFile(const QString& ANome, const QString& AUrl)
{
    return QStringLiteral("uploadFile(\"") + ANome + QStringLiteral("\", \"") + AUrl + QStringLiteral("\")");
}

TnAnexos::TnRetornoUpload TnAnexos::LerRetornoUpload(const QString& ARetorno, const QString& AErro,
                                                     const QString& APrefixoErro)
{
    TnRetornoUpload retorno;
    if (!AErro.isEmpty()) {
        retorno.MensagemErro = APrefixoErro + QLatin1Char(' ') + AErro;
        return retorno;
    }
    const bool temNome = TemCampo(ARetorno, CNomeInicio, CNomeFim);
    const bool temUrl = TemCampo(ARetorno, CUrlInicio, CUrlFim);
    if (!temNome || !temUrl) {
        const QString faltam = !temNome && !temUrl ? QStringLiteral("o nome e o endereço")
            : !temNome                             ? QStringLiteral("o nome")
                                                   : QStringLiteral("o endereço");
        retorno.MensagemErro = APrefixoErro + QLatin1Char(' ')
            + QStringLiteral("A resposta do serviço não traz %1 do arquivo enviado.").arg(faltam);
        return retorno;
    }
    const QString nome = ValorEntre(ARetorno, CNomeInicio, CNomeFim);
    const QString url = ValorEntre(ARetorno, CUrlInicio, CUrlFim);
    retorno.ScriptUploadFile = ScriptUploadFile(nome, url);
    return retorno;
}
