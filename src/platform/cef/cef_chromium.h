#pragma once

// The browser window control and its browser component. Every event is raised on the GUI
// thread from the event loop, never inside the call that caused it.

#include "cef_process_message.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineView;
class TCefBridgeGate;
class TChromium;

// The page's top-level document. The layer reports and scripts the main frame only, and runs
// scripts only in a document the bridge serves.
class TCefFrame {
public:
    TCefFrame(QWebEnginePage* page, const TCefBridgeGate* gate)
        : FPage(page)
        , FGate(gate)
    {
    }

    bool IsMain() const { return true; }
    QString GetUrl() const;
    // Queued: runs later in the top-level document; neither a result nor an error comes back.
    void ExecuteJavaScript(const QString& code, const QString& scriptUrl, int startLine);
    // Runs the script and returns once the page has run it, or after timeoutMs: for a last
    // script before the browser goes. User input waits meanwhile.
    void ExecuteJavaScriptAndWait(const QString& code, int timeoutMs);

private:
    QWebEnginePage* FPage;
    const TCefBridgeGate* FGate;
};

// One browser: a page shown in its view.
class TCefBrowser {
public:
    TCefBrowser(TChromium* owner, QWebEngineView* view, const TCefBridgeGate* gate);

    TCefFrame* GetMainFrame() { return &FMainFrame; }
    // Queued: the message reaches the component's OnProcessMessageReceived later, in the order
    // sent. Only PID_BROWSER has a receiver; other targets are dropped.
    void SendProcessMessage(TCefProcessId target, const ICefProcessMessage& message);

    QWebEngineView* View() const { return FView; }

private:
    TChromium* FOwner;
    QWebEngineView* FView;
    TCefFrame FMainFrame;
};

class TChromium {
public:
    using TLoadEndEvent =
        std::function<void(TChromium* sender, TCefBrowser* browser, TCefFrame* frame, int httpStatusCode)>;
    using TLoadErrorEvent = std::function<void(TChromium* sender, TCefBrowser* browser, TCefFrame* frame, int errorCode,
                                               const QString& errorText, const QString& failedUrl)>;
    using TProcessMessageReceivedEvent =
        std::function<void(TChromium* sender, TCefBrowser* browser, TCefProcessId sourceProcess,
                           const ICefProcessMessage& message, bool& result)>;

    using TBeforePopupEvent = std::function<void(TChromium* sender, TCefBrowser* browser, TCefFrame* frame,
                                                 const QString& targetUrl, bool userGesture)>;

    // The address loaded when the browser is created.
    QString DefaultUrl;
    // The bridge serves documents of the origins of these addresses only, judged by each
    // document's own origin (a sandboxed document's is never one of them): their calls of the
    // extensions' native functions reach the handlers, and scripts run in them; any other
    // document gets no channel at all, and scripts are not run in it. Read when the browser is
    // created; empty, no document is served.
    QList<QUrl> BridgeOrigins;
    // The documents of the origins of these addresses (or, when empty, of BridgeOrigins) are the
    // service's: only their JavaScript dialogs show, only their window.close() closes the
    // browser and only their requests for a new window reach OnBeforePopup; those of any other
    // document are refused. Read when the browser is created.
    QList<QUrl> ServiceOrigins;
    // A document of the service asked, by a click or a key of the user, for a new window with an
    // http or https address. The browser itself never opens a window, and addresses of schemes
    // the engine does not handle are never handed to the system.
    TBeforePopupEvent OnBeforePopup;
    // A main-frame load that got an answer, whatever its HTTP status.
    TLoadEndEvent OnLoadEnd;
    // A main-frame load that got no answer (network, TLS, blocked port), or a renderer crash.
    TLoadErrorEvent OnLoadError;
    TProcessMessageReceivedEvent OnProcessMessageReceived;
    // While true, a main-frame load that has not ended LoadTimeLimitMs() after it started is
    // stopped and reported through OnLoadError (net::ERR_TIMED_OUT). Read when the limit runs out.
    bool LimitLoadTime = false;

    // 30 s.
    static int LoadTimeLimitMs();
    static void SetLoadTimeLimitMsForTests(int ms);

    // Null until the browser is created; stays until a closed browser has gone.
    TCefBrowser* Browser() const { return FBrowser.get(); }

    // With force the page is not asked whether it may be left. The browser goes away on the next
    // event-loop turn. Nothing happens without a browser.
    void CloseBrowser(bool force);
    // Deletes every cookie of every site; only when the browser exists (returns false otherwise).
    bool DeleteCookies();

private:
    friend class TChromiumWindow;
    friend class TCefBrowser;
    void DeliverProcessMessage(const ICefProcessMessage& message);

    std::unique_ptr<TCefBrowser> FBrowser;
    bool FClosing = false;
};

class TChromiumWindow : public QWidget {
    Q_OBJECT
public:
    explicit TChromiumWindow(QWidget* parent = nullptr);
    ~TChromiumWindow() override;

    TChromium* ChromiumBrowser() { return &FChromium; }

    // Creates the browser inside this control and loads the component's DefaultUrl. Refuses
    // (false) while the runtime is not started and when a browser already exists.
    bool CreateBrowser();
    // True while a browser exists and is not closing.
    bool Initialized() const;

    // Keeps this control over the whole of its parent's client area.
    void AlignClient();
    // Readies the window for the page view to come after its first show, without the window
    // being made anew then. Call once its size and place are set, before it first shows.
    void PrepareWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareOpenGLDrawing();

    TChromium FChromium;
    // The engine draws through OpenGL: the window must be an OpenGL one before the page comes.
    bool FOpenGL = false;
};
