#include "cef_engine_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace {

// Chromium's pack files begin with their format version, 5, as a 32-bit little-endian number.
bool HasPakHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArray("\x05\x00\x00\x00", 4);
}

// Chromium's ICU data has no header of its own: it has to be there, readable and not empty.
bool HasData(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && !file.read(1).isEmpty();
}

QString FileProblem(const QString& path, bool (*AIntact)(const QString&))
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("arquivo ausente: %1").arg(QDir::toNativeSeparators(path));
    if (!AIntact(path))
        return QStringLiteral("arquivo danificado: %1").arg(QDir::toNativeSeparators(path));
    return QString();
}

} // namespace

TCefEngineFiles CheckEngineFiles(const QString& frameworkDir, const QString& resourcesDir, const QString& localesDir,
                                 bool needsIcuData)
{
    TCefEngineFiles files;
    files.HelperPath = QStandardPaths::findExecutable(QStringLiteral("QtWebEngineProcess"), {frameworkDir});
    if (files.HelperPath.isEmpty()) {
        files.Problem =
            QStringLiteral("programa auxiliar ausente: %1")
                .arg(QDir::toNativeSeparators(QDir(frameworkDir).filePath(QStringLiteral("QtWebEngineProcess"))));
        return files;
    }
    files.Problem = FileProblem(QDir(resourcesDir).filePath(QStringLiteral("qtwebengine_resources.pak")), HasPakHeader);
    if (files.Problem.isEmpty() && needsIcuData)
        files.Problem = FileProblem(QDir(resourcesDir).filePath(QStringLiteral("icudtl.dat")), HasData);
    if (files.Problem.isEmpty())
        files.Problem = FileProblem(QDir(localesDir).filePath(QStringLiteral("en-US.pak")), HasPakHeader);
    return files;
}

void LinkCookieStore(const QString& userDataPath, const QString& cookiesPath)
{
    namespace fs = std::filesystem;
    const fs::path store = fs::path(userDataPath.toStdU16String()) / u"Cookies";
    std::error_code ec;
    if (fs::exists(fs::symlink_status(store, ec)))
        return;
    const fs::path target = fs::path(cookiesPath.toStdU16String()) / u"Cookies";
    // Where links cannot be made (Windows without the privilege) the store stays in user data.
    fs::create_symlink(target.lexically_relative(store.parent_path()), store, ec);
}
