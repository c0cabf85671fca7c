#pragma once

// The command runner: one command line run hidden in a working folder, its merged output read.

#include <QString>

namespace TnParvilonUtils {

// The output of a command line, ending with AvisoTempoEsgotado() when the time limit ended it.
QString GetDosOutput(const QString& CommandLine, const QString& Work, bool* ATempoEsgotado = nullptr);
QString AvisoTempoEsgotado();
// A value put into a command line as one argument that the interpreter reads as plain text.
QString CitarParaComando(const QString& AText);

} // namespace TnParvilonUtils
