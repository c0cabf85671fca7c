#pragma once

// The desktop's default browser, faked: an xdg-open (and any other handler named) first on PATH
// that records each call, one line each, and is waited for before the record is read.

#include "running_processes.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace test_support {

class FakeDefaultBrowser {
public:
    // With withName, each line starts with the handler's name ("xdg-open https://...").
    explicit FakeDefaultBrowser(const QStringList& handlers = {QStringLiteral("xdg-open")}, bool withName = false)
        : FHandlers(handlers)
    {
        const QByteArray line = withName ? "\"$(basename \"$0\") $*\"" : "\"$*\"";
        for (const QString& name : handlers) {
            QFile script(FDir.filePath(name));
            if (!script.open(QIODevice::WriteOnly))
                qFatal("cannot write the fake %s", qPrintable(name));
            script.write("#!/bin/sh\nprintf '%s\\n' " + line + " >> \"$(dirname \"$0\")/opened.txt\"\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        FPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(FDir.path()) + ':' + FPath);
    }
    ~FakeDefaultBrowser() { qputenv("PATH", FPath); }
    FakeDefaultBrowser(const FakeDefaultBrowser&) = delete;
    FakeDefaultBrowser& operator=(const FakeDefaultBrowser&) = delete;

    // The calls so far. The launcher returns once a handler has started, and a started handler
    // writes its line before it ends, so every one still running is waited for first.
    QStringList Opened(int timeoutMs = 30000) const
    {
        (void)QTest::qWaitFor([&] { return !AnyRunning(); }, timeoutMs);
        QFile record(FDir.filePath(QStringLiteral("opened.txt")));
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void Clear() { QFile::remove(FDir.filePath(QStringLiteral("opened.txt"))); }

private:
    bool AnyRunning() const
    {
        for (const QString& name : FHandlers)
            if (AnyProcessWithArgument(QFile::encodeName(FDir.filePath(name))))
                return true;
        return false;
    }

    QTemporaryDir FDir;
    QStringList FHandlers;
    QByteArray FPath;
};

} // namespace test_support
