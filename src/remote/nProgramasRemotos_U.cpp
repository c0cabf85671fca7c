// The locator of installed helper programs.

#include "nProgramasRemotos_U.h"

#include "nCaixaTextoExterno_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"

#include "os.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

QChar separador() { return QChar(os::nativeSeparator()); }

// The cache file's folder: its text up to and including its last separator or drive colon.
QString PastaDoCache(const QString& _AConteudo)
{
    for (qsizetype i = _AConteudo.size() - 1; i >= 0; --i) {
        QChar c = _AConteudo.at(i);
        if (c == u'\\' || c == u'/' || c == u':' || c == separador())
            return _AConteudo.left(i + 1);
    }
    return QString();
}

bool TemExecutavel(const QString& _APasta, const QString& _AExe)
{
    return !_APasta.isEmpty() && os::usableAsCommandFolder(_APasta.toStdU16String())
        && os::directoryExists(_APasta.toStdU16String())
        && os::fileExists((_APasta + separador() + _AExe).toStdU16String());
}

QString EscolherExecutavel(const QString& _ANome, const QString& _AExe)
{
    QMessageBox::warning(nullptr, QGuiApplication::applicationDisplayName(),
                         QStringLiteral("Será necessário informar a localização do aplicativo \"%1\" em seu computador.")
                             .arg(_ANome));
    QFileDialog dialogo(nullptr, QStringLiteral("Selecione o executável do software \"%1\"").arg(_ANome));
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
#ifdef _WIN32
    // Shown as ".exe" and listing every file.
    dialogo.setNameFilter(QStringLiteral(".exe (*)"));
    dialogo.setDefaultSuffix(QStringLiteral("exe"));
#else
    // Programs here have no extension: the filter names the program and nothing is added to a
    // typed name.
    dialogo.setNameFilter(_AExe + QStringLiteral(" (*)"));
#endif
    dialogo.setOption(QFileDialog::HideNameFilterDetails);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().constFirst();
}

} // namespace

QString TnParvilonUtils::PegarPathPasta(const QStringList& _APathsPossiveis, const QString& _APathArqCache,
                                        const QString& _ANome, const QString& _AExeObrigatorio)
{
    QStringList candidatos = _APathsPossiveis;
    if (os::fileExists(_APathArqCache.toStdU16String()))
        candidatos << PastaDoCache(PegarConteudoArquivo(_APathArqCache));
    for (const QString& candidato : candidatos)
        if (TemExecutavel(candidato, _AExeObrigatorio))
            return candidato;

    QString escolhido = EscolherExecutavel(_ANome, _AExeObrigatorio);
    if (escolhido.isEmpty())
        return QString();
    escolhido = QDir::toNativeSeparators(escolhido);
    QString pasta = escolhido.left(escolhido.lastIndexOf(separador()) + 1);
    if (!os::usableAsCommandFolder(pasta.toStdU16String())) {
        CriarCaixaTextoExterno(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                               QStringLiteral("O aplicativo \"%1\" não pode ser executado da pasta \"%2\": o nome da pasta "
                                              "não pode conter \":\". Instale-o em outra pasta.")
                                   .arg(_ANome, pasta),
                               QMessageBox::Ok)
            ->exec();
        return QString();
    }
    if (!TemExecutavel(pasta, _AExeObrigatorio))
        return QString();
    GravarArquivoSemPerda(pasta, _APathArqCache);
    return pasta;
}
