#include "nTraducoes_U.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <clocale>

namespace {

// Where Qt's catalogues are: the system's Qt (a Linux package) or, deployed beside the program,
// its "translations" folder.
QStringList PastasDeTraducoes()
{
    QStringList pastas{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    const QString aoLado = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    if (!pastas.contains(aoLado))
        pastas << aoLado;
    return pastas;
}

bool Instalar(const QLocale& ALocal, const QString& ANome, const QStringList& APastas)
{
    for (const QString& pasta : APastas) {
        auto* tradutor = new QTranslator(QCoreApplication::instance());
        if (tradutor->load(ALocal, ANome, QStringLiteral("_"), pasta) && QCoreApplication::installTranslator(tradutor))
            return true;
        delete tradutor;
    }
    return false;
}

} // namespace

int nTraducoes::Carregar(const QLocale& ALocal)
{
#ifdef LC_MESSAGES
    // strerror and the like speak the user's language where the system has their texts.
    std::setlocale(LC_MESSAGES, "");
#endif
    const QStringList pastas = PastasDeTraducoes();
    int instalados = 0;
    instalados += Instalar(ALocal, QStringLiteral("qtbase"), pastas) ? 1 : 0;
    // A catalogue of the system's wins over the launcher's own: the last installed is asked first.
    instalados += Instalar(ALocal, QStringLiteral("parvilon_qtwebengine"), {QStringLiteral(":/i18n")}) ? 1 : 0;
    instalados += Instalar(ALocal, QStringLiteral("qtwebengine"), pastas) ? 1 : 0;
    return instalados;
}
