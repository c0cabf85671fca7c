#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A file of the given size in the folder, sparse where the file system allows it, so that sizes
// above 4 GB cost nothing.
inline QString CriarArquivoDeTamanho(const QTemporaryDir& ADir, const QString& ANome, qint64 ATamanho)
{
    const QString path = ADir.filePath(ANome);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(ATamanho))
        qFatal("cannot create the test file %s", qPrintable(path));
    return path;
}
