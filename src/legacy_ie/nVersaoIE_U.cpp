// The Internet Explorer version gate in front of the service page window.

#include "nVersaoIE_U.h"

#include "nCaixaTextoExterno_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"
#include "nParvilonTexto_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QMessageBox>

namespace {
const QString CChaveIE = QStringLiteral("Software\\Microsoft\\Internet Explorer");
constexpr int CVersaoIEMinimaPadrao = 11;

QString LerValorIE(const QString& ANome)
{
    return nTextoOs::DeOs(os::readMachineRegistryString(nTextoOs::ParaOs(CChaveIE), nTextoOs::ParaOs(ANome)));
}
} // namespace

QString TnParvilonUtils::EscolherVersaoIE(const QString& ASvcVersion, const QString& AVersion)
{
    QString versao = nParvilonTexto::TrimBrancos(ASvcVersion);
    if (versao.isEmpty())
        versao = nParvilonTexto::TrimBrancos(AVersion);
    return versao.isEmpty() ? QStringLiteral("0") : versao;
}

QString TnParvilonUtils::GetIEVersion()
{
    const QString svcVersion = LerValorIE(QStringLiteral("svcVersion"));
    // "Version" is read only when "svcVersion" holds nothing.
    const QString version =
        nParvilonTexto::TrimBrancos(svcVersion).isEmpty() ? LerValorIE(QStringLiteral("Version")) : QString();
    return EscolherVersaoIE(svcVersion, version);
}

int TnParvilonUtils::GetIEVersionPrincipal(const QString& AVersao)
{
    const QStringList partes = StrToStrArray(AVersao, u'.');
    if (partes.isEmpty())
        return 0;
    bool ok = false;
    const int principal = partes.first().toInt(&ok, 10);
    return ok ? principal : 0;
}

int TnParvilonUtils::GetIEVersionPrincipal() { return GetIEVersionPrincipal(GetIEVersion()); }

int TnParvilonUtils::GetVersaoIEMinima()
{
    const QString valor = TnParserParameters::GetValue(QStringLiteral("VersaoIEMinima"), QString());
    if (valor.isEmpty())
        return CVersaoIEMinimaPadrao;
    bool ok = false;
    const int minima = valor.toInt(&ok, 10);
    if (!ok)
        throw EParvilonError(
            QStringLiteral("Parâmetro VersaoIEMinima: '%1' não é um valor inteiro válido.").arg(valor));
    return minima;
}

bool TnParvilonUtils::EhNavegadorInternetExplorerVersaoInferior()
{
    [[maybe_unused]] const int minima = GetVersaoIEMinima();
#ifdef _WIN32
    return GetIEVersionPrincipal() < minima;
#else
    // No Internet Explorer exists here for a page to need: service pages open in the embedded
    // engine, as on a Windows machine with Internet Explorer 11. The minimum must still be valid.
    return false;
#endif
}

QString TnParvilonUtils::MontarMensagemIEVersaoInferior(int AMinima, int APrincipal, const QString& AVersao)
{
    QString msg = QStringLiteral("Este aplicativo não pode ser executado pois necessita do software Internet "
                                 "Explorer (versão ")
        + QString::number(AMinima) + QStringLiteral(" ou superior).\r\n")
        + QStringLiteral("Deseja abrir o atendimento diretamente em seu navegador padrão?\r\n");
    if (APrincipal > 0)
        msg += QStringLiteral("Versão IE atual: ") + AVersao;
    return msg;
}

int TnParvilonUtils::PromptIEVersaoInferior()
{
    const QString msg = MontarMensagemIEVersaoInferior(GetVersaoIEMinima(), GetIEVersionPrincipal(), GetIEVersion());
    // The version text comes from the registry.
    return CriarCaixaTextoExterno(QMessageBox::Warning, QString(), msg, QMessageBox::Yes | QMessageBox::No)->exec()
            == QMessageBox::Yes
        ? mrYes
        : mrNo;
}
