// Decoding and re-encoding of the small text files over any bytes.

#include "fuzz_support.h"
#include "nArquivoTexto_U.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TnTextoLido lido = TnArquivoTexto::Decodificar(bytes);
    for (const QString& linha : lido.Linhas)
        FUZZ_ASSERT(!linha.contains(u'\r') && !linha.contains(u'\n'));
    const QByteArray reescrita = TnArquivoTexto::Codificar(lido.Linhas, lido.Codificacao);

    // The quick test for the append path must agree with the full rewrite.
    FUZZ_ASSERT(TnArquivoTexto::EhCanonico(bytes) == (reescrita == bytes));

    // A rewritten file is in its own form, so the next append adds only its line; except when
    // ANSI text happens to begin with the bytes of a mark, which then reads as that encoding.
    if (TnArquivoTexto::DetectarCodificacao(reescrita) == lido.Codificacao) {
        FUZZ_ASSERT(TnArquivoTexto::EhCanonico(reescrita));
        FUZZ_ASSERT(TnArquivoTexto::Decodificar(reescrita).Linhas.size() == lido.Linhas.size());
    }
    return 0;
}
