#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A file of the given size in the folder, sparse where the file system allows it, so that sizes
// above 4 GB cost nothing.
inline QString FileOfSize(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        qFatal("cannot create the test file %s", qPrintable(path));
    return path;
}
