#pragma once

#include "nTextoOs_U.h"
#include "os.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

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

// A file whose name is the given bytes, which need not be UTF-8: Qt cannot create such a name,
// so the system is asked directly, as any other program would.
inline void FileWithNameBytes(const QTemporaryDir& dir, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        qFatal("cannot create the test file %s", path.constData());
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            qFatal("cannot write the test file %s", path.constData());
        written += n;
    }
    ::close(fd);
}

// A temporary folder removed through the OS layer, which reaches the names Qt cannot see.
struct RawNamesTempDir : QTemporaryDir {
    ~RawNamesTempDir() { os::deleteTreeSilently(nTextoOs::ParaOs(path())); }
};
