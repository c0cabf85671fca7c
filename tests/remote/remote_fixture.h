#pragma once

// Shared pieces of the remote-assistance tests: fake helper programs that record how they were
// run, the launcher folder's files, and an answerer for the real modal dialogs.

#include "os.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace remote_test {

inline QString launcherDir() { return QString::fromStdU16String(os::executableDir()); }

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QStringList lines(const QString& path)
{
    QString text = QString::fromUtf8(readAll(path));
    if (text.isEmpty())
        return {};
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

// A folder holding one fake program (a shell script) that appends "<its working folder>|<its
// arguments>" to calls.txt beside it, prints a line and fails when its first argument is the
// one given.
class FakeHelper {
public:
    explicit FakeHelper(const QString& exeName, const QString& failOn = QString(), const QString& subfolder = QStringLiteral("helper dir"))
        : FExe(exeName)
    {
        QDir(FRoot.path()).mkpath(subfolder);
        FFolder = FRoot.path() + u'/' + subfolder + u'/';
        QByteArray script = "#!/bin/sh\n"
                            "printf '%s|%s\\n' \"$PWD\" \"$*\" >> \"$(dirname \"$0\")/calls.txt\"\n"
                            "echo \"fake " + exeName.toUtf8() + " output\"\n";
        if (!failOn.isEmpty())
            script += "[ \"$1\" = '" + failOn.toUtf8() + "' ] && { echo 'failed' >&2; exit 1; }\n";
        script += "exit 0\n";
        writeAll(exePath(), script);
        QFile::setPermissions(exePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString folder() const { return FFolder; }
    QString exePath() const { return FFolder + FExe; }
    QString callsPath() const { return FFolder + QStringLiteral("calls.txt"); }
    QStringList calls() const { return lines(callsPath()); }
    // What the calls look like when they ran in the helper's own folder.
    QString call(const QString& arguments) const
    {
        QString pwd = FFolder;
        pwd.chop(1);
        return pwd + u'|' + arguments;
    }
    // Everything in the folder but the program and its record.
    QStringList strayFiles() const
    {
        QStringList files = QDir(FFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        files.removeAll(FExe);
        files.removeAll(QStringLiteral("calls.txt"));
        return files;
    }

private:
    QTemporaryDir FRoot;
    QString FFolder;
    QString FExe;
};

// Answers the modal dialogs that show up, one action per dialog in order, and records what was
// shown. A dialog beyond the planned ones is recorded and closed, so a test never hangs.
class DialogAnswerer : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit DialogAnswerer(QList<Action> actions = {}) : FActions(std::move(actions))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] { poll(); });
        FTimer.start(20);
    }

    QStringList shown; // "box: <text>" or "dialog: <title>"

    static Action pressOk()
    {
        return [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); };
    }
    static Action chooseFile(const QString& path)
    {
        return [path](QWidget* w) {
            // Typed into the file name box, as a user would; selectFile leaves a focused box alone.
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            static_cast<QDialog*>(w)->accept(); // QFileDialog hides it, QDialog does not
        };
    }
    static Action cancel()
    {
        return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    }

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == FLast)
            return;
        FLast = w;
        if (auto* box = qobject_cast<QMessageBox*>(w))
            shown << QStringLiteral("box: ") + box->text();
        else
            shown << QStringLiteral("dialog: ") + w->windowTitle();
        Action next = FActions.isEmpty() ? cancel() : FActions.takeFirst();
        QTimer::singleShot(0, w, [next, w] { next(w); });
    }

    QList<Action> FActions;
    QTimer FTimer;
    QPointer<QWidget> FLast;
};

} // namespace remote_test
