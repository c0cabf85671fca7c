#pragma once

// The working folders below the program's folder, small text files and the action log.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

class QLocale;

namespace TnParvilonUtils {

// The folder of the launcher's own files (working folders, located-program caches,
// connection logs, the engine's stored data), ending with a separator: the program's folder
// where it can be written, else the user's data folder. Chosen on the first call, which the
// entry makes at start, and kept for the whole run.
QString PegarPastaDados();
// The choice itself, for a given program folder; created on the way when it is the user's.
QString EscolherPastaDados(const QString& APastaPrograma);
// The user's own data folder for the launcher, ending with a separator: $XDG_DATA_HOME/Parvilon,
// else ~/.local/share/Parvilon; %LOCALAPPDATA%\Parvilon on Windows.
QString PegarPastaDadosUsuario();
// The message of a file that could not be written: names the folder and why it cannot be
// written there when that is the cause, else the file and the system's reason.
QString MensagemFalhaGravacao(const QString& APath, const QString& AMotivo);
QString PegarDirTemp();
QString PegarCriarPastaTemp();
QString PegarCriarDiretorio(const QString& ADir);
// As PegarCriarDiretorio, each folder it creates its owner's alone (0700 on POSIX).
QString PegarCriarDiretorioPrivado(const QString& ADir);
void GravarArquivo(const QString& AConteudo, const QString& APath, bool AAppend);
// Replaces the file with the text: in the ANSI code page when that holds every character of
// it, else in UTF-8 with its mark, so that nothing turns into "?".
void GravarArquivoSemPerda(const QString& AConteudo, const QString& APath);
// Writes the bytes into a file of the owner's alone (0600 on POSIX), never through a link: the
// file or a folder between it and `ABase` that is a link is refused with the write error.
void GravarBytesPrivado(const QByteArray& ABytes, const QString& APath, const QString& ABase);
QString PegarConteudoArquivo(const QString& ANomeArquivo);
void DeleteFolder(const QString& FolderName, quintptr AHandle = 0);
void LogarAcoesParvilon(const QString& AMsg);
void LogarAcoesParvilon(const QString& AMsg, const QDateTime& AAgora, const QLocale& ALocal);

} // namespace TnParvilonUtils
