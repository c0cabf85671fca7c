#include "nVersaoWindows_U.h"

#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"
#include "nParvilonEnderecos_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

const QString CTextoWindowsNaoSuportado =
    QStringLiteral("Este aplicativo não pode ser executado pois necessita do Windows 7 ou superior.\n"
                   "Deseja abrir o atendimento diretamente em seu navegador padrão?");

QString MinusculasAscii(const QString& AText)
{
    QString result = AText;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return result;
}

} // namespace

bool EhVersaoWindowsSuportada()
{
    // Lets tests of the real executable take the refusal path on a system that never refuses.
    const QString nomeDeTeste = qEnvironmentVariable("PARVILON_TEST_PRODUCT_NAME");
    if (!nomeDeTeste.isEmpty())
        return EhVersaoWindowsSuportada(nomeDeTeste);
    return EhVersaoWindowsSuportada(nTextoOs::DeOs(os::productName()));
}

bool EhVersaoWindowsSuportada(const QString& ANomeProduto)
{
    const QString nome = MinusculasAscii(ANomeProduto);
    if (nome.contains(QLatin1String("xp")))
        return false;
    return !nome.contains(QLatin1String("vista"));
}

bool ValidarVersaoWindows()
{
    if (EhVersaoWindowsSuportada())
        return true;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), CTextoWindowsNaoSuportado,
                    QMessageBox::Yes | QMessageBox::No);
    if (box.exec() == QMessageBox::Yes)
        AbrirNoNavegadorPadrao();
    return false;
}

void AbrirNoNavegadorPadrao()
{
    if (!TnParserParameters::GetValue(QStringLiteral("servico_tipo")).isEmpty())
        TnParvilonUtils::AbrirUrlNoBrowser(
            TnParvilonUtils::AjustarUrlHttp(TnParserParameters::GetValue(QStringLiteral("Url"))));
    else
        TnParvilonUtils::AbrirUrlNoBrowser(TnParvilonUtils::MontarUrlChat(true));
}
