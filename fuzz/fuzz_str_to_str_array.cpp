// The shared splitting function over any text and separator.

#include "fuzz_support.h"
#include "nParvilonClasses_U.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar separador(char16_t(data[0] | (data[1] << 8)));
    const QString texto = TextoDosBytes(data + 2, size - 2);
    const QStringList elementos = TnParvilonUtils::StrToStrArray(texto, separador);
    FUZZ_ASSERT(texto.isEmpty() == elementos.isEmpty());
    // Without quotes the split is exact: joining gives the text back.
    if (!texto.contains(u'"'))
        FUZZ_ASSERT(elementos.join(separador) == texto);
    qsizetype total = 0;
    for (const QString& elemento : elementos)
        total += elemento.size();
    FUZZ_ASSERT(total <= texto.size());
    return 0;
}
