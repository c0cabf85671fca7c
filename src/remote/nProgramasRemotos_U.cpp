// The locator of installed helper programs.

#include "nProgramasRemotos_U.h"

#include "nCaixaTextoExterno_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

QChar separador() { return QChar(os::nativeSeparator()); }

// The cache file's folder: its text up to and including its last separator or drive colon.
QString PastaDoCache(const QString& AConteudo)
{
    for (qsizetype i = AConteudo.size() - 1; i >= 0; --i) {
        QChar c = AConteudo.at(i);
        if (c == u'\\' || c == u'/' || c == u':' || c == separador())
            return AConteudo.left(i + 1);
    }
    return QString();
}

bool TemExecutavel(const QString& APasta, const QString& AExe)
{
    return !APasta.isEmpty() && os::usableAsCommandFolder(nTextoOs::ParaOs(APasta))
        && os::directoryExists(nTextoOs::ParaOs(APasta))
        && os::fileExists(nTextoOs::ParaOs(APasta + separador() + AExe));
}

QString EscolherExecutavel(const QString& ANome, const QString& AExe)
{
    QMessageBox::warning(
        nullptr, QGuiApplication::applicationDisplayName(),
        QStringLiteral("Será necessário informar a localização do aplicativo \"%1\" em seu computador.").arg(ANome));
    QFileDialog dialogo(nullptr, QStringLiteral("Selecione o executável do software \"%1\"").arg(ANome));
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
#ifdef _WIN32
    // Shown as ".exe" and listing every file.
    dialogo.setNameFilter(QStringLiteral(".exe (*)"));
    dialogo.setDefaultSuffix(QStringLiteral("exe"));
#else
    // Programs here have no extension: the filter names the program and nothing is added to a
    // typed name.
    dialogo.setNameFilter(AExe + QStringLiteral(" (*)"));
#endif
    dialogo.setOption(QFileDialog::HideNameFilterDetails);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().constFirst();
}

} // namespace

QString TnParvilonUtils::PegarPathPasta(const QStringList& APathsPossiveis, const QString& APathArqCache,
                                        const QString& ANome, const QString& AExeObrigatorio)
{
    QStringList candidatos = APathsPossiveis;
    if (os::fileExists(nTextoOs::ParaOs(APathArqCache)))
        candidatos << PastaDoCache(PegarConteudoArquivo(APathArqCache));
    for (const QString& candidato : candidatos)
        if (TemExecutavel(candidato, AExeObrigatorio))
            return candidato;

    QString escolhido = EscolherExecutavel(ANome, AExeObrigatorio);
    if (escolhido.isEmpty())
        return QString();
    escolhido = QDir::toNativeSeparators(escolhido);
    QString pasta = escolhido.left(escolhido.lastIndexOf(separador()) + 1);
    if (!os::usableAsCommandFolder(nTextoOs::ParaOs(pasta))) {
        CriarCaixaTextoExterno(
            QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
            QStringLiteral("O aplicativo \"%1\" não pode ser executado da pasta \"%2\": o nome da pasta "
                           "não pode conter \":\". Instale-o em outra pasta.")
                .arg(ANome, pasta),
            QMessageBox::Ok)
            ->exec();
        return QString();
    }
    if (!TemExecutavel(pasta, AExeObrigatorio))
        return QString();
    GravarArquivoSemPerda(pasta, APathArqCache);
    return pasta;
}
