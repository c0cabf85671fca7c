// Service addresses and the access token of service pages.

#include "nParvilonEnderecos_U.h"

#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"

#include "os.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include "nCaixaTextoExterno_U.h"

#include <QMessageBox>

namespace {

QString Parametro(const char* _ANome, const QString& _ADefault = QString())
{
    return TnParserParameters::GetValue(QString::fromLatin1(_ANome), _ADefault);
}

QString FormatoDataCurtaDoSistema() { return QLocale::system().dateFormat(QLocale::ShortFormat); }

// The token's date when the system's short format gives no day/month/year fields split by "/".
const QString CFormatoDataReserva = QStringLiteral("dd/MM/yyyy");

} // namespace

QString TnParvilonUtils::AjustarUrlHttp(const QString& _AUrl)
{
    const QString url = nParvilonTexto::TrimBrancos(_AUrl);
    const QString minusculas = nParvilonTexto::AsciiMinusculas(url);
    if (minusculas.startsWith(QStringLiteral("http://")) || minusculas.startsWith(QStringLiteral("https://")))
        return url;
    return QStringLiteral("http://") + url;
}

QString TnParvilonUtils::MontarUrlChat(bool /*_AEhBrenhal*/)
{
    // Launch parameter values go in exactly as given, without escaping.
    const QString base = AjustarUrlHttp(Parametro("Url"));
    QString login = Parametro("token");
    if (login.isEmpty())
        login = Parametro("IDAplicativo") + QStringLiteral("?Name=") + Parametro("Name")
            + QStringLiteral("&Email=") + Parametro("Email")
            + QStringLiteral("&OrganizationCodeReference=") + Parametro("OrganizationCodeReference");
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

QString TnParvilonUtils::ValidarMontarUrlParvilonServico(const QString& _AServico)
{
    CriarCaixaTextoExterno(QMessageBox::NoIcon, QCoreApplication::applicationName(), _AServico, QMessageBox::Ok)
        ->exec();
    if (!TnParserParameters::TemValores(CChavesObrigatorias))
        throw EParvilonError(QStringLiteral("Operação inválida"));
    return AjustarUrlHttp(Parametro("Url")) + QStringLiteral("/api/servicos/") + _AServico
        + QStringLiteral("?token=") + ResolverToken();
}

QString TnParvilonUtils::ResolverToken()
{
    return ResolverToken(QDateTime::currentDateTime(), FormatoDataCurtaDoSistema());
}

QString TnParvilonUtils::ResolverToken(const QDateTime& _AAgora, const QString& _AFormatoData)
{
    const QString token = Parametro("token");
    if (!token.isEmpty())
        return token;
    const QStringList campos{Parametro("CodigoProduto"),  Parametro("NomeProdutoEVersao"),
                             Parametro("CnpjCliente"),    Parametro("EmailUsuario"),
                             Parametro("NomeUsuario"),    Parametro("NroSegundosExpira", QStringLiteral("10"))};
    return ParvilonEncode(campos.join(u'|'), _AAgora, _AFormatoData);
}

QString TnParvilonUtils::ParvilonEncode(const QString& _AText)
{
    return ParvilonEncode(_AText, QDateTime::currentDateTime(), FormatoDataCurtaDoSistema());
}

QString TnParvilonUtils::ParvilonEncode(const QString& _AText, const QDateTime& _AAgora,
                                        const QString& _AFormatoData)
{
    const QString claro = FormatarDataToken(_AAgora, _AFormatoData) + u'|' + _AText;
    const std::string ansi = os::toAnsi(claro.toStdU16String());
    return QString::fromLatin1(QByteArray(ansi.data(), qsizetype(ansi.size())).toBase64());
}

QString TnParvilonUtils::PreencherAEsquerda(const QString& _AText, int _ATamanho, const QString& _APad)
{
    if (_APad.isEmpty())
        return _AText;
    QString resultado = _AText;
    while (resultado.size() + _APad.size() <= _ATamanho)
        resultado.prepend(_APad);
    return resultado;
}

QString TnParvilonUtils::FormatarDataToken(const QDateTime& _AData)
{
    return FormatarDataToken(_AData, FormatoDataCurtaDoSistema());
}

QString TnParvilonUtils::FormatarDataToken(const QDateTime& _AData, const QString& _AFormatoData)
{
    const QLocale local = QLocale::system();
    QStringList campos = StrToStrArray(local.toString(_AData.date(), _AFormatoData), u'/');
    if (campos.size() < 3)
        campos = StrToStrArray(QLocale::c().toString(_AData.date(), CFormatoDataReserva), u'/');
    return PreencherAEsquerda(campos[0], 2, QStringLiteral("0")) + u'/'
        + PreencherAEsquerda(campos[1], 2, QStringLiteral("0")) + u'/'
        + PreencherAEsquerda(campos[2], 4, QStringLiteral("0"));
}
