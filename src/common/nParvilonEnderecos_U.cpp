// Service addresses and the access token of service pages.

#include "nParvilonEnderecos_U.h"

#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include "nCaixaTextoExterno_U.h"

#include <QMessageBox>

namespace {

QString Parametro(const char* ANome, const QString& ADefault = QString())
{
    return TnParserParameters::GetValue(QString::fromLatin1(ANome), ADefault);
}

QString FormatoDataCurtaDoSistema() { return QLocale::system().dateFormat(QLocale::ShortFormat); }

// The token's date when the system's short format gives no day/month/year fields split by "/".
const QString CFormatoDataReserva = QStringLiteral("dd/MM/yyyy");

} // namespace

QString TnParvilonUtils::AjustarUrlHttp(const QString& AUrl)
{
    const QString url = nParvilonTexto::TrimBrancos(AUrl);
    const QString minusculas = nParvilonTexto::AsciiMinusculas(url);
    if (minusculas.startsWith(QStringLiteral("http://")) || minusculas.startsWith(QStringLiteral("https://")))
        return url;
    return QStringLiteral("http://") + url;
}

QString TnParvilonUtils::MontarUrlChat(bool /*AEhBrenhal*/)
{
    // Launch parameter values go in exactly as given, without escaping.
    const QString base = AjustarUrlHttp(Parametro("Url"));
    QString login = Parametro("token");
    if (login.isEmpty())
        login = Parametro("IDAplicativo") + QStringLiteral("?Name=") + Parametro("Name") + QStringLiteral("&Email=")
            + Parametro("Email") + QStringLiteral("&OrganizationCodeReference=")
            + Parametro("OrganizationCodeReference");
    return base + QStringLiteral("/ChatWidget/Login/") + login
        + QStringLiteral("&StayConnected=false&EmptySubject=false&StartChat=false");
}

QList<QUrl> TnParvilonUtils::OrigensDoServico()
{
    const QUrl inicio(AjustarUrlHttp(Parametro("Url")));
    QList<QUrl> origens{inicio};
    // A service that moves its visitors from http to https is still the service.
    if (inicio.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0) {
        QUrl seguro = inicio;
        seguro.setScheme(QStringLiteral("https"));
        if (inicio.port() == 80)
            seguro.setPort(-1);
        origens << seguro;
    }
    return origens;
}

QString TnParvilonUtils::ValidarMontarUrlParvilonServico(const QString& AServico)
{
    CriarCaixaTextoExterno(QMessageBox::NoIcon, QCoreApplication::applicationName(), AServico, QMessageBox::Ok)->exec();
    if (!TnParserParameters::TemValores(CChavesObrigatorias))
        throw EParvilonError(QStringLiteral("Operação inválida"));
    return AjustarUrlHttp(Parametro("Url")) + QStringLiteral("/api/servicos/") + AServico + QStringLiteral("?token=")
        + ResolverToken();
}

QString TnParvilonUtils::ResolverToken()
{
    return ResolverToken(QDateTime::currentDateTime(), FormatoDataCurtaDoSistema());
}

QString TnParvilonUtils::ResolverToken(const QDateTime& AAgora, const QString& AFormatoData)
{
    const QString token = Parametro("token");
    if (!token.isEmpty())
        return token;
    const QStringList campos{Parametro("CodigoProduto"), Parametro("NomeProdutoEVersao"),
                             Parametro("CnpjCliente"),   Parametro("EmailUsuario"),
                             Parametro("NomeUsuario"),   Parametro("NroSegundosExpira", QStringLiteral("10"))};
    return ParvilonEncode(campos.join(u'|'), AAgora, AFormatoData);
}

QString TnParvilonUtils::ParvilonEncode(const QString& AText)
{
    return ParvilonEncode(AText, QDateTime::currentDateTime(), FormatoDataCurtaDoSistema());
}

QString TnParvilonUtils::ParvilonEncode(const QString& AText, const QDateTime& AAgora, const QString& AFormatoData)
{
    const QString claro = FormatarDataToken(AAgora, AFormatoData) + u'|' + AText;
    const std::string ansi = os::toAnsi(nTextoOs::ParaOs(claro));
    return QString::fromLatin1(QByteArray(ansi.data(), qsizetype(ansi.size())).toBase64());
}

QString TnParvilonUtils::PreencherAEsquerda(const QString& AText, int ATamanho, const QString& APad)
{
    if (APad.isEmpty())
        return AText;
    QString resultado = AText;
    while (resultado.size() + APad.size() <= ATamanho)
        resultado.prepend(APad);
    return resultado;
}

QString TnParvilonUtils::FormatarDataToken(const QDateTime& AData)
{
    return FormatarDataToken(AData, FormatoDataCurtaDoSistema());
}

QString TnParvilonUtils::FormatarDataToken(const QDateTime& AData, const QString& AFormatoData)
{
    const QLocale local = QLocale::system();
    QStringList campos = StrToStrArray(local.toString(AData.date(), AFormatoData), u'/');
    if (campos.size() < 3)
        campos = StrToStrArray(QLocale::c().toString(AData.date(), CFormatoDataReserva), u'/');
    return PreencherAEsquerda(campos[0], 2, QStringLiteral("0")) + u'/'
        + PreencherAEsquerda(campos[1], 2, QStringLiteral("0")) + u'/'
        + PreencherAEsquerda(campos[2], 4, QStringLiteral("0"));
}
