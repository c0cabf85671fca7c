#pragma once

// Shared pieces of the remote-assistance tests: fake helper programs that record how they were
// run, the launcher folder's files, and an answerer for the real modal dialogs.

#include "nTextoOs_U.h"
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

inline QString launcherDir() { return nTextoOs::DeOs(os::executableDir()); }

// The arguments x11vnc gets for a connect to the host, up to the host.
inline const QString kX11vncConnect = QStringLiteral("-norc -nopw -once -rfbport 0 -rfbportv6 0 -bg -connect_or_exit ");
// The arguments x11vnc gets for a connect to the host, its log in the launcher's folder.
inline QString X11vncCall(const QString& AHost)
{
    return kX11vncConnect + AHost + QStringLiteral(" -o ") + launcherDir() + QStringLiteral("logx11vnc.txt");
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// False when the file could not be written: callers check it, so that a test stops there.
[[nodiscard]] inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

[[nodiscard]] inline bool writeProgram(const QString& path, const QByteArray& script)
{
    return writeAll(path, script)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// PATH, where the Linux connectors look first, for the life of the object: the folder first,
// or the folder alone (so that no program installed here is found).
class ScopedPath {
public:
    enum Mode { First, Only };
    ScopedPath(const QString& folder, Mode mode)
        : FOld(qgetenv("PATH"))
    {
        qputenv("PATH", mode == First ? QFile::encodeName(folder) + ':' + FOld : QFile::encodeName(folder));
    }
    ~ScopedPath() { qputenv("PATH", FOld); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    QByteArray FOld;
};

// Addresses a page may send that must never reach a command line: each breaks out of the
// address in a way one of the two command interpreters would act on.
inline QList<QPair<const char*, QString>> hostileAddresses()
{
    return {
        {"semicolon and a second pair", QStringLiteral("10.0.0.1;x=$(touch pwned)")},
        {"ampersand", QStringLiteral("10.0.0.1&touch pwned")},
        {"command substitution", QStringLiteral("$(touch pwned)")},
        {"backticks", QStringLiteral("`touch pwned`")},
        {"single quote", QStringLiteral("10.0.0.1'touch pwned'")},
        {"blank and an option", QStringLiteral("10.0.0.1 -x")},
        {"cmd variable", QStringLiteral("%COMSPEC%")},
        {"caret", QStringLiteral("10.0.0.1^&touch")},
        {"redirection", QStringLiteral("10.0.0.1>pwned")},
        {"line break", QStringLiteral("10.0.0.1\ntouch pwned")},
        {"an option instead of an address", QStringLiteral("-disconnect")},
        {"a file instead of an address", QStringLiteral("../pwned")},
        {"several viewers", QStringLiteral("10.0.0.1,10.0.0.2")},
        {"non-ASCII letter", QStringLiteral("h\u00f3st")},
        {"very long", QString(300, u'a')},
    };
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
    explicit FakeHelper(const QString& exeName, const QString& failOn = QString(),
                        const QString& subfolder = QStringLiteral("helper dir"))
        : FExe(exeName)
    {
        QDir(FRoot.path()).mkpath(subfolder);
        FFolder = FRoot.path() + u'/' + subfolder + u'/';
        // Shell built-ins only, so that it runs with any PATH.
        QByteArray script = "#!/bin/sh\n"
                            "printf '%s|%s\\n' \"$PWD\" \"$*\" >> \"${0%/*}/calls.txt\"\n"
                            "echo \"fake "
            + exeName.toUtf8()
            + " output\"\n"
              // A server given a log reports there that it connected, as x11vnc does.
              "prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && printf 'screen setup finished\\nclient progressed=1 in "
              "0/1\\n' > \"$a\"; prev=$a; done\n";
        if (!failOn.isEmpty())
            script += "[ \"$1\" = '" + failOn.toUtf8() + "' ] && { echo 'failed' >&2; exit 1; }\n";
        script += "exit 0\n";
        FOk = FRoot.isValid() && writeProgram(exePath(), script);
    }

    // False when the program could not be written.
    bool ok() const { return FOk; }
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
    bool FOk = false;
};

// Answers the modal dialogs that show up, one action per dialog in order, and records what was
// shown. A dialog beyond the planned ones is recorded and closed, so a test never hangs.
class DialogAnswerer : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit DialogAnswerer(QList<Action> actions = {})
        : FActions(std::move(actions))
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
            if (!name) {
                static_cast<QDialog*>(w)->reject();
                QFAIL("the file dialog has no file name box");
            }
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
