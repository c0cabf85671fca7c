// The command-line cutter and the key lookup over any text.

#include "fuzz_support.h"
#include "nParvilonClasses_U.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString linha = TextoDosBytes(data, size);
    TnParserParameters::SetarLinhaDeComando(linha);
    const QStringList argumentos = TnParserParameters::Argumentos();
    FUZZ_ASSERT(argumentos.size() <= linha.size());
    for (const QString& argumento : argumentos) {
        // Quotes only open and close runs; none is ever part of an argument.
        FUZZ_ASSERT(!argumento.contains(u'"'));
        FUZZ_ASSERT(!argumento.contains(QChar(0)));
    }
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString& argumento = argumentos[i];
        if (argumento.size() < 2 || !argumento.startsWith(u'-'))
            continue;
        const QString valor = TnParserParameters::GetValue(argumento.mid(1), QStringLiteral("\x01"));
        FUZZ_ASSERT(valor == QStringLiteral("\x01") || (!valor.startsWith(u'-') && argumentos.contains(valor)));
    }
    TnParserParameters::TemValores(linha);
    TnParserParameters::GetValueInteger(QStringLiteral("VersaoIEMinima"), 11);
    return 0;
}
