#include "nComandoConsole_U.h"

#include "nTextoOs_U.h"

#include "os.h"
#include "process.h"

// Said in the output, so that the connectors' logs, which hold it, tell why the command stopped.
QString TnParvilonUtils::AvisoTempoEsgotado()
{
    return QStringLiteral("\r\nComando encerrado por não terminar em %1 segundos.\r\n")
        .arg(os::commandTimeLimitMs() / 1000.0);
}

QString TnParvilonUtils::GetDosOutput(const QString& CommandLine, const QString& Work, bool* ATempoEsgotado)
{
    bool tempoEsgotado = false;
    QString saida = nTextoOs::DeOs(
        os::runCommandCapturingOutput(nTextoOs::ParaOs(CommandLine), nTextoOs::ParaOs(Work), &tempoEsgotado));
    if (tempoEsgotado)
        saida += AvisoTempoEsgotado();
    if (ATempoEsgotado)
        *ATempoEsgotado = tempoEsgotado;
    return saida;
}

QString TnParvilonUtils::CitarParaComando(const QString& AText)
{
    return nTextoOs::DeOs(os::quoteForCommandInterpreter(nTextoOs::ParaOs(AText)));
}
