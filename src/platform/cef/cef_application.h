#pragma once

// The browser runtime of the process: its settings and its start. Qt WebEngine stands behind it.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QWebEngineProfile;

using TCefWebKitInitializedEvent = std::shared_ptr<std::function<void()>>;

class TCefApplication {
public:
    TCefApplication() = default;
    TCefApplication(const TCefApplication&) = delete;
    TCefApplication& operator=(const TCefApplication&) = delete;

    // Settings, read by StartMainProcess. Folders are full paths.
    // Called once when the engine has started, before any page exists: extensions registered
    // there reach every page.
    TCefWebKitInitializedEvent OnWebKitInitialized;
    QString FrameworkDirPath; // holds the helper process
    QString ResourcesDirPath; // holds the resource packs
    QString LocalesDirPath; // holds the locale packs
    bool EnableGPU = false;
    QString Cache;
    QString Cookies;
    QString UserDataPath;
    bool SingleProcess = false;

    // Checks the runtime files and readies the runtime; on missing or damaged files it says so
    // in its own message box and returns false. The engine itself, the costly part, starts with
    // the first browser (or StartEngine), so that a window can be on the screen before it. Call
    // with the QApplication in place.
    bool StartMainProcess();

    // True once StartMainProcess has succeeded: browsers may be created.
    bool GlobalContextInitialized() const { return FReady; }

    // Starts the engine, once: its profile, then OnWebKitInitialized. False before
    // StartMainProcess has succeeded.
    bool StartEngine();
    bool EngineStarted() const { return FProfile != nullptr; }

    // The engine's profile, the engine started first when it has not; null before
    // StartMainProcess has succeeded.
    QWebEngineProfile* Profile();

    // Writes the cookies the engine holds and waits, within a bound, until they are on disk:
    // by itself the engine writes them only every 30 s and in its own shutdown, which a page in
    // a synchronous request keeps from ending. Call once the last window has closed; the rest
    // of the run keeps cookies in memory only.
    void FlushCookies();

private:
    bool FReady = false;
    QWebEngineProfile* FProfile = nullptr;
    // When a cookie that outlives the run last changed; null while none has.
    QDateTime FCookiesChangedAt;
};

// The one runtime object of the process (null when none is set).
extern TCefApplication* GlobalCEFApp;
