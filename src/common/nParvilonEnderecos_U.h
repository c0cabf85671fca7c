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

QString AjustarUrlHttp(const QString& _AUrl);
QString MontarUrlChat(bool _AEhBrenhal);
// The addresses whose origins are the chat service's: the start address (`Url`) and, when
// that is http, the same host over https.
QList<QUrl> OrigensDoServico();
QString ValidarMontarUrlParvilonServico(const QString& _AServico);
QString ResolverToken();
QString ParvilonEncode(const QString& _AText);
QString PreencherAEsquerda(const QString& _AText, int _ATamanho, const QString& _APad);
QString FormatarDataToken(const QDateTime& _AData);
// The same with a given moment and short date format instead of the clock and the system's
// locale. A format that does not give three fields split by "/" falls back to dd/MM/yyyy.
QString ResolverToken(const QDateTime& _AAgora, const QString& _AFormatoData);
QString ParvilonEncode(const QString& _AText, const QDateTime& _AAgora, const QString& _AFormatoData);
QString FormatarDataToken(const QDateTime& _AData, const QString& _AFormatoData);

} // namespace TnParvilonUtils
