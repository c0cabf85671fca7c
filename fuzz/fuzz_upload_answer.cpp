// The reading of the service's upload answer over any bytes: the stretch between two markers,
// and what the page or the user gets from an answer or an error.

#include "fuzz_support.h"
#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

namespace {

void TextoEntre(const QString& AEntrada)
{
    // Text, start marker and end marker, separated by U+0001.
    const QStringList partes = AEntrada.split(u'\x01');
    if (partes.size() != 3)
        return;
    const QString& texto = partes[0];
    const QString trecho = TnParvilonUtils::PegarTextoEntre(texto, partes[1], partes[2]);
    FUZZ_ASSERT(trecho.size() <= texto.size());
    const qsizetype inicio = texto.indexOf(partes[1]);
    FUZZ_ASSERT(trecho.isEmpty() || texto.mid(inicio < 0 ? 0 : inicio).startsWith(trecho));
}

void Retorno(const QByteArray& ACorpo, bool AComErro)
{
    // The answer as the post hands it over: its bytes read as UTF-8.
    const QString corpo = QString::fromUtf8(ACorpo);
    const QString erro = AComErro ? corpo.left(40) : QString();
    const QString prefixo = TnAnexos::CPrefixoErroUpload;
    const TnAnexos::TnRetornoUpload r = TnAnexos::LerRetornoUpload(corpo, erro, prefixo);
    FUZZ_ASSERT(r.MensagemErro.isEmpty() != r.ScriptUploadFile.isEmpty());
    if (!r.MensagemErro.isEmpty())
        FUZZ_ASSERT(r.MensagemErro.startsWith(prefixo + u' '));
    if (!erro.isEmpty())
        FUZZ_ASSERT(r.MensagemErro == prefixo + u' ' + erro);
    if (!r.ScriptUploadFile.isEmpty())
        FUZZ_ASSERT(r.ScriptUploadFile.startsWith(QStringLiteral("uploadFile(\""))
                    && r.ScriptUploadFile.endsWith(QStringLiteral("\")")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0: TextoEntre(TextoDosBytes(data + 1, size - 1)); break;
    default: Retorno(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), data[0] % 3 == 2); break;
    }
    return 0;
}
