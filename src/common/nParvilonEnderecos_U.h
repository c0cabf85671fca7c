#pragma once

// The service addresses and the access token of the service pages.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

// The launch parameters without which neither the chat nor a service page opens.
inline const QString CChavesObrigatorias = QStringLiteral("Url;IDAplicativo;Name;Email;OrganizationCodeReference");
// Added to the chat's address for the service's own browser; the service page takes it off.
inline const QString CFlagEhBrenhal = QStringLiteral("&isBrenhal=true");

namespace TnParvilonUtils {

QString AjustarUrlHttp(const QString& AUrl);
QString MontarUrlChat(bool AEhBrenhal);
// The addresses whose origins are the chat service's: the start address (`Url`) and, when
// that is http, the same host over https.
QList<QUrl> OrigensDoServico();
QString ValidarMontarUrlParvilonServico(const QString& AServico);
QString ResolverToken();
QString ParvilonEncode(const QString& AText);
QString PreencherAEsquerda(const QString& AText, int ATamanho, const QString& APad);
QString FormatarDataToken(const QDateTime& AData);
// The same with a given moment and short date format instead of the clock and the system's
// locale. A format that does not give three fields split by "/" falls back to dd/MM/yyyy.
QString ResolverToken(const QDateTime& AAgora, const QString& AFormatoData);
QString ParvilonEncode(const QString& AText, const QDateTime& AAgora, const QString& AFormatoData);
QString FormatarDataToken(const QDateTime& AData, const QString& AFormatoData);

} // namespace TnParvilonUtils
