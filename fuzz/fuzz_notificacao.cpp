// The page's notification text as the dispatch splits it (fields at "|", quoted fields), and the
// chat window's tokenizers, called as the static functions they are: no window is made.

#include "fuzz_support.h"
#include "nFrmChatParvilonClient_U.h"
#include "nParvilonClasses_U.h"

namespace {

QString Citado(QString ACampo) { return u'"' + ACampo.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

void SepararNotificacao(const QString& ATexto)
{
    const QStringList campos = TnParvilonUtils::StrToStrArray(ATexto, u'|');
    FUZZ_ASSERT(ATexto.isEmpty() == campos.isEmpty());
    if (!ATexto.contains(u'"'))
        FUZZ_ASSERT(campos.join(u'|') == ATexto);
    // Every field written back quoted, bars and quotes inside it included, reads back the same.
    QStringList citados;
    for (const QString& campo : campos)
        citados << Citado(campo);
    FUZZ_ASSERT(campos.isEmpty() || TnParvilonUtils::StrToStrArray(citados.join(u'|'), u'|') == campos);
    // Field 1 of a file upload request: the allowed extensions.
    if (campos.size() > 1)
        TnParvilonUtils::StrToStrArray(campos[1], u';');
}

void ConsumirTokens(const QString& ATexto, const QString& ASep)
{
    QString resto = ATexto;
    QStringList tokens;
    while (!resto.isEmpty()) {
        const qsizetype antes = resto.size();
        tokens << TnFrmChatParvilonClient::PegarProximoToken(resto, ASep);
        FUZZ_ASSERT(resto.size() < antes);
    }
    const QString juntos = tokens.join(ASep);
    FUZZ_ASSERT(juntos == ATexto || juntos + ASep == ATexto);
    FUZZ_ASSERT(TnFrmChatParvilonClient::PegarProximoTokenSomente(ATexto, ASep) == tokens.value(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte sets how many code units of the text form the separator; the second, the
    // start position of a free tokenizer call, around the text's own positions.
    const int tamanhoSep = data[0] % 4;
    const int inicio = int(data[1]) - 4;
    const QString tudo = TextoDosBytes(data + 2, size - 2);
    const QString sep = tudo.left(tamanhoSep);
    const QString texto = tudo.mid(tamanhoSep);

    SepararNotificacao(texto);
    ConsumirTokens(texto, sep);
    int pos = inicio;
    const QString token = TnFrmChatParvilonClient::PegarProximoToken(texto, pos, sep);
    FUZZ_ASSERT(token.size() <= texto.size() && texto.contains(token));
    return 0;
}
