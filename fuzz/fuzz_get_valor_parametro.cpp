// key=value;key=value lookup over any key and text.

#include "fuzz_support.h"
#include "nParvilonClasses_U.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString entrada = TextoDosBytes(data, size);
    // The key is the text up to the first line break, the rest is the key=value text.
    const qsizetype fimDaChave = entrada.indexOf(u'\n');
    const QString chave = fimDaChave < 0 ? QString() : entrada.left(fimDaChave);
    const QString dic = fimDaChave < 0 ? entrada : entrada.mid(fimDaChave + 1);
    const QString valor = TnParvilonUtils::GetValorParametro(chave, dic);
    FUZZ_ASSERT(valor.size() <= dic.size());
    if (!dic.contains(u'"'))
        FUZZ_ASSERT(valor.isEmpty() || dic.contains(valor));
    FUZZ_ASSERT(!valor.contains(u';') || dic.contains(u'"'));
    return 0;
}
