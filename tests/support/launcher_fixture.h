#pragma once

// Runs the real launcher from a program folder of its own, with a fake xdg-open first on PATH
// that records what the desktop was asked to open, and drives its windows from outside with
// xdotool as a person would.

#include "child_process.h"
#include "devserver_fixture.h"
#include "free_port.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace launcher {

// The launch keys of a sample user, for the service at address (host:port, given http).
inline QStringList SampleUserKeys(const QString& address)
{
    return {"-Url",
            "http://" + address,
            "-IDAplicativo",
            "42",
            "-Name",
            "Maria",
            "-Email",
            "maria@example.com",
            "-OrganizationCodeReference",
            "ORG7"};
}

// The sample user's access token, and their keys with it, as the service pages take them.
inline const QString kSampleUserToken = QStringLiteral("TK123");
inline QStringList Keys(const QString& address)
{
    return SampleUserKeys(address) + QStringList{QStringLiteral("-token"), kSampleUserToken};
}

// The titles the launcher gives the chat window and the service pages of kinds "listar" and "novo".
inline const QString kChatTitle = QStringLiteral("Parvilon - Atendimento");
inline const QString kListarTitle = QStringLiteral("Consultar Serviços");
inline const QString kNovoTitle = QStringLiteral("Solicitação de Serviços");

// The sample user's chat at the service: the login address the launcher loads, as the page sees it.
inline const QString kSampleUserChat =
    QStringLiteral("/ChatWidget/Login/42?Name=Maria&Email=maria@example.com&OrganizationCodeReference=ORG7"
                   "&StayConnected=false&EmptySubject=false&StartChat=false");

inline QStringList Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QStringList Xdotool(const QStringList& arguments) { return Run(QStringLiteral("xdotool"), arguments); }

// Visible top-level windows whose whole title is `title`.
inline QStringList WindowsTitled(const QString& title)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
}

// Windows whose whole title is `title`, hidden ones too.
inline QStringList AnyWindowsTitled(const QString& title)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                    QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
}

inline QStringList VisibleWindowsOf(qint64 pid)
{
    return Xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
}

inline QString WindowName(const QString& window)
{
    const QStringList name = Xdotool({QStringLiteral("getwindowname"), window});
    return name.isEmpty() ? QString() : name.first();
}

// Gives the window the keyboard focus and presses a key on it (Return, Escape).
inline void PressKey(const QString& window, const QString& key)
{
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
}

// Outer geometry on the screen, as xwininfo reports it.
inline QRect Geometry(const QString& window)
{
    QRect r;
    for (const QString& line : Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})) {
        const QString t = line.trimmed();
        const int value = t.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (t.startsWith(QLatin1String("Absolute upper-left X:")))
            r.moveLeft(value);
        else if (t.startsWith(QLatin1String("Absolute upper-left Y:")))
            r.moveTop(value);
        else if (t.startsWith(QLatin1String("Width:")))
            r.setWidth(value);
        else if (t.startsWith(QLatin1String("Height:")))
            r.setHeight(value);
    }
    return r;
}

// Asks the window to close, as the title bar's close button does. A window that is gone by then
// is no error.
inline void CloseWindow(const QString& window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.toULong();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

// One launcher run in a program folder of its own.
class Launcher {
public:
    Launcher()
    {
        const QString folder = Folder();
        QVERIFY(QFile::copy(QStringLiteral(PARVILON_APP), folder + QStringLiteral("/PParvilonApp")));
        // The engine's files are linked one by one, so that its cache and user data stay ours.
        const QString engine = EngineFolder();
        QVERIFY(QDir().mkpath(engine + QStringLiteral("/locales")));
        for (const QString& sub : {QString(), QStringLiteral("/locales")})
            for (const QFileInfo& file : QDir(QStringLiteral(PARVILON_ENGINE_DIR) + sub).entryInfoList(QDir::Files))
                QVERIFY(QFile::link(file.canonicalFilePath(), engine + sub + QLatin1Char('/') + file.fileName()));

        QVERIFY(QDir().mkpath(folder + QStringLiteral("/fakebin")));
        const QString opener = folder + QStringLiteral("/fakebin/xdg-open");
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../opened.txt\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    ~Launcher()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    QString Folder() const { return FFolder.path(); }
    // The engine's files beside the copy of the executable.
    QString EngineFolder() const { return Folder() + QStringLiteral("/engine_chrome"); }

    void Start(const QStringList& arguments, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        env.insert(QStringLiteral("PATH"), Folder() + QStringLiteral("/fakebin:") + env.value(QStringLiteral("PATH")));
        FProcess.setProcessEnvironment(env);
        FProcess.setWorkingDirectory(Folder());
        // A forwarded channel is never redirected: only the output is, when errors are kept.
        FProcess.setProcessChannelMode(FErrorsToFile ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
        if (FErrorsToFile)
            FProcess.setStandardErrorFile(Folder() + QStringLiteral("/stderr.txt"));
        test_support::EndWithTheTest(FProcess);
        FProcess.start(Folder() + QStringLiteral("/PParvilonApp"), arguments);
        QVERIFY(FProcess.waitForStarted());
    }

    // The next Start writes the run's standard error to a file instead of the test's.
    void KeepErrors() { FErrorsToFile = true; }
    QByteArray Errors() const
    {
        QFile file(Folder() + QStringLiteral("/stderr.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint64 Pid() const { return FProcess.processId(); }
    bool Running() const { return FProcess.state() == QProcess::Running; }

    // Waits for the end of the run; -1 when it did not end or crashed.
    int WaitForExit(int timeoutMs = 60000)
    {
        if (FProcess.state() != QProcess::NotRunning && (timeoutMs == 0 || !FProcess.waitForFinished(timeoutMs)))
            return -1;
        if (FProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return FProcess.exitCode();
    }

    // Closes the run's window titled `title` as a person would and waits for the end of the run.
    // The request goes to the window's current native id, again if the window changed it meanwhile.
    int CloseAndWaitForExit(const QString& title, int timeoutMs = 60000)
    {
        (void)QTest::qWaitFor(
            [&] {
                if (!Running())
                    return true;
                const QStringList mine = VisibleWindowsOf(Pid());
                for (const QString& w : WindowsTitled(title))
                    if (mine.contains(w))
                        CloseWindow(w);
                return FProcess.waitForFinished(1000);
            },
            timeoutMs);
        return WaitForExit(0);
    }

    // The next visible window of this run that is not among `known`.
    QString WaitForNewWindow(const QStringList& known = {}, int timeoutMs = 30000)
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& w : VisibleWindowsOf(Pid()))
                    if (!known.contains(w)) {
                        found = w;
                        return true;
                    }
                return !Running();
            },
            timeoutMs);
        return found;
    }

    // The next visible window of this run titled `title` that is not among `known`; empty when
    // none showed.
    QString WaitForWindow(const QString& title, const QStringList& known = {}, int timeoutMs = 30000)
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& w : VisibleWindowsOf(Pid()))
                    if (!known.contains(w) && WindowName(w) == title) {
                        found = w;
                        return true;
                    }
                return !Running();
            },
            timeoutMs);
        return found;
    }

    // Answers the message box titled `title` with a key, once it shows.
    bool Answer(const QString& title, const QString& key, int timeoutMs = 30000)
    {
        const QString box = WaitForWindow(title, {}, timeoutMs);
        if (box.isEmpty())
            return false;
        PressKey(box, key);
        return true;
    }

    // Everything the desktop was asked to open, once no process of this folder is left that
    // could still ask (the launcher's detached openers included).
    QStringList Opened()
    {
        (void)QTest::qWaitFor([&] { return !AnyProcessOfFolder(); }, 60000);
        QFile record(Folder() + QStringLiteral("/opened.txt"));
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    bool AnyProcessOfFolder() const
    {
        const QByteArray mark = Folder().toUtf8();
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(mark))
                return true;
        }
        return false;
    }

    QTemporaryDir FFolder;
    QProcess FProcess;
    bool FErrorsToFile = false;
};

// Starts a service page launch of `kind` ("novo", "listar") with these arguments past its kind's
// box; returns its window, empty when it did not show.
inline QString OpenServicePage(Launcher& app, const QStringList& arguments, const QString& kind, const QString& title)
{
    app.Start(arguments + QStringList{QStringLiteral("-servico_tipo"), kind});
    const QString kindBox = app.WaitForNewWindow();
    if (kindBox.isEmpty() || WindowName(kindBox) == title)
        return {};
    PressKey(kindBox, QStringLiteral("Return"));
    QString window;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList found = WindowsTitled(title);
            for (const QString& w : app.Running() ? VisibleWindowsOf(app.Pid()) : QStringList())
                if (found.contains(w))
                    window = w;
            return !window.isEmpty() || !app.Running();
        },
        30000);
    return window;
}

// A local address where nothing listens.
inline QString UnreachableAddress() { return QStringLiteral("127.0.0.1:") + QString::number(test_support::FreePort()); }

} // namespace launcher
