#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace test_support {

// Whether a process runs whose command line has this argument: a shell running a fake helper
// script has the script's path as its own argument.
inline bool AnyProcessWithArgument(const QByteArray& argument)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.toInt() <= 0)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            return true;
    }
    return false;
}

} // namespace test_support
