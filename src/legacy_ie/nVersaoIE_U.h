#pragma once

// The Internet Explorer gate in front of the service page window.

#include <QString>

namespace TnParvilonUtils {

QString GetIEVersion();
// The version text from the two registry values: "svcVersion", else "Version", trimmed; "0"
// when both are blank.
QString EscolherVersaoIE(const QString& ASvcVersion, const QString& AVersion);
int GetIEVersionPrincipal();
int GetIEVersionPrincipal(const QString& AVersao);
int GetVersaoIEMinima();
bool EhNavegadorInternetExplorerVersaoInferior();
int PromptIEVersaoInferior();
QString MontarMensagemIEVersaoInferior(int AMinima, int APrincipal, const QString& AVersao);

} // namespace TnParvilonUtils
