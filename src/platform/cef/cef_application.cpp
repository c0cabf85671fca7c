#include "cef_application.h"

#include "cef_engine_files.h"
#include "environment.h"
#include "os.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkCookie>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

TCefApplication* GlobalCEFApp = nullptr;

namespace {

constexpr int CookieFlushTimeoutMs = 5000;

// Qt WebEngine shares OpenGL contexts with the widgets; the attribute must be set before the
// application object exists, so it is set when the program loads.
const bool ShareOpenGLContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// In full UTF-16 where the system keeps the environment so: a folder under a user name outside
// the ANSI code page must reach the engine whole.
void SetEnvironmentPath(const char16_t* name, const QString& path)
{
    os::setEnvironmentVariable(name, QDir::toNativeSeparators(path).toStdU16String());
}

// The engine's start-up report and its own log lines (ERROR lines included, such as the proxy
// resolver's in one process) only when asked for.
bool DepurarEngine() { return qgetenv("PARVILON_DEBUG_ENGINE") == "1"; }

QByteArray ChromiumFlags(bool singleProcess, bool enableGpu)
{
    // First, so that a log level of the caller's own flags still wins.
    QByteArray flags = DepurarEngine() ? QByteArray() : QByteArrayLiteral("--log-level=3 ");
    flags += qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (singleProcess)
        flags += " --single-process";
    if (!enableGpu)
        flags += " --disable-gpu";
    return flags.trimmed();
}

// When the cookie store was last written whole; invalid while a write is under way or before
// the first. The store may be a link into the cookies folder: its journal stands beside the file
// itself, and is emptied once a write is whole.
QDateTime CookieStoreWrittenAt(const QString& store)
{
    const QFileInfo file(store);
    const QFileInfo journal((file.exists() ? file.canonicalFilePath() : store) + QStringLiteral("-journal"));
    if (journal.exists() && journal.size() > 0)
        return {};
    return file.lastModified();
}

void ShowEngineError(const QString& problem)
{
    QMessageBox::critical(nullptr, QStringLiteral("Chromium"),
                          QStringLiteral("Não foi possível iniciar o navegador embutido: os arquivos do "
                                         "Chromium estão ausentes ou danificados.\n\n%1")
                              .arg(problem));
}

} // namespace

bool TCefApplication::StartMainProcess()
{
    if (FReady)
        return true;

    const TCefEngineFiles files =
        CheckEngineFiles(FrameworkDirPath, ResourcesDirPath, LocalesDirPath, PARVILON_ENGINE_NEEDS_ICU_DATA);
    if (!files.Problem.isEmpty()) {
        ShowEngineError(files.Problem);
        return false;
    }

    // Qt WebEngine reads these when the first profile is built; its helper processes inherit them.
    SetEnvironmentPath(u"QTWEBENGINEPROCESS_PATH", files.HelperPath);
    SetEnvironmentPath(u"QTWEBENGINE_RESOURCES_PATH", ResourcesDirPath);
    SetEnvironmentPath(u"QTWEBENGINE_LOCALES_PATH", LocalesDirPath);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", ChromiumFlags(SingleProcess, EnableGPU));
    if (!DepurarEngine())
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // Chromium's sandbox cannot run as root; nobody else gets it switched off.
    if (os::runningAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // The page takes the system's proxy settings, as the uploads do; Chromium reads them when
    // the first profile is built.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QDir().mkpath(Cache);
    QDir().mkpath(UserDataPath);
    QDir().mkpath(Cookies);
    LinkCookieStore(UserDataPath, Cookies);
    FReady = true;
    return true;
}

bool TCefApplication::StartEngine()
{
    if (!FReady)
        return false;
    if (FProfile)
        return true;
    auto* profile = new QWebEngineProfile(QStringLiteral("Default"));
    profile->setCachePath(Cache);
    profile->setPersistentStoragePath(UserDataPath);
    FProfile = profile;
    const auto noteChange = [this](const QNetworkCookie& cookie) {
        if (!cookie.isSessionCookie())
            FCookiesChangedAt = QDateTime::currentDateTimeUtc();
    };
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, noteChange);
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieRemoved, noteChange);

    if (OnWebKitInitialized && *OnWebKitInitialized)
        (*OnWebKitInitialized)();
    return true;
}

QWebEngineProfile* TCefApplication::Profile()
{
    StartEngine();
    return FProfile;
}

void TCefApplication::FlushCookies()
{
    const QString store = UserDataPath + QStringLiteral("/Cookies");
    const QDateTime before = CookieStoreWrittenAt(store);
    if (!FProfile || FCookiesChangedAt.isNull() || (before.isValid() && before >= FCookiesChangedAt))
        return;
    // Qt WebEngine has no call that writes the cookie store; a new cookie policy closes the
    // store, which writes it, and leaves an empty one in memory for the rest of the run.
    FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    const QDeadlineTimer deadline(CookieFlushTimeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const QDateTime written = CookieStoreWrittenAt(store);
        if ((written.isValid() && written != before) || deadline.hasExpired())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
}
