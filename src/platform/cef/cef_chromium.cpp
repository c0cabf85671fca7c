#include "cef_chromium.h"

#include "cef_application.h"
#include "cef_bridge.h"
#include "cef_bridge_gate.h"

#include <QBackingStore>
#include <QEvent>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

namespace {

// Chromium's net::ERR_FAILED, for failures that carry no network error code.
constexpr int kErrFailed = -2;
// Chromium's net::ERR_TIMED_OUT.
constexpr int kErrTimedOut = -7;
// Chromium's net::ERR_INVALID_URL.
constexpr int ErrInvalidUrl = -300;

int GLoadTimeLimitMs = 30000;

QString TerminationText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    const char* kind = status == QWebEnginePage::CrashedTerminationStatus ? "crashed"
        : status == QWebEnginePage::KilledTerminationStatus               ? "was killed"
                                                                          : "ended abnormally";
    return QStringLiteral("The render process %1 (exit code %2)").arg(QLatin1String(kind)).arg(exitCode);
}

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// The page of a browser: the JavaScript dialogs of documents that are not the service's are
// refused, so that a foreign page cannot hold the window with a loop of them.
class TCefPage : public QWebEnginePage {
public:
    TCefPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
    {
    }

    void SetGate(const TCefBridgeGate* gate) { FGate = gate; }

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override
    {
        if (Allowed(securityOrigin))
            QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    }
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override
    {
        return Allowed(securityOrigin) && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
    }
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        return Allowed(securityOrigin) && QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    }

private:
    // The engine gives the asking document's own origin; an opaque one comes as no address.
    bool Allowed(const QUrl& securityOrigin) const
    {
        return FGate && FGate->IsService(TCefBridgeGate::OriginOf(securityOrigin));
    }

    const TCefBridgeGate* FGate = nullptr;
};

// TCefFrame methods:

QString TCefFrame::GetUrl() const { return FPage->url().toString(); }

// The document's own origin is read first: a sandboxed document at the service's address has
// the service's address but not its origin. Scripts keep their order: each answer comes back in
// the order asked.
void TCefFrame::ExecuteJavaScript(const QString& code, const QString&, int)
{
    QWebEnginePage* page = FPage;
    FGate->Ask(TCefBridgeGate::TDocument::Top, false, [page, code](bool served) {
        if (served)
            page->runJavaScript(code, QWebEngineScript::MainWorld);
    });
}

void TCefFrame::ExecuteJavaScriptAndWait(const QString& code, int timeoutMs)
{
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    auto done = [guard](const QVariant&) {
        if (guard)
            guard->quit();
    };
    QWebEnginePage* page = FPage;
    bool answered = false;
    FGate->Ask(TCefBridgeGate::TDocument::Top, false, [page, code, done, &answered, guard](bool served) {
        if (!guard)
            return;
        answered = !served;
        if (served)
            page->runJavaScript(code, QWebEngineScript::MainWorld, done);
        else
            guard->quit();
    });
    if (answered)
        return;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// TCefBrowser methods:

TCefBrowser::TCefBrowser(TChromium* owner, QWebEngineView* view, const TCefBridgeGate* gate)
    : FOwner(owner)
    , FView(view)
    , FMainFrame(view->page(), gate)
{
}

void TCefBrowser::SendProcessMessage(TCefProcessId target, const ICefProcessMessage& message)
{
    if (target != TCefProcessId::PID_BROWSER || !message)
        return;
    TChromium* owner = FOwner;
    // Queued on the view: messages still waiting when the browser goes are dropped with it.
    QMetaObject::invokeMethod(
        FView, [owner, message] { owner->DeliverProcessMessage(message); }, Qt::QueuedConnection);
}

// TChromium methods:

void TChromium::DeliverProcessMessage(const ICefProcessMessage& message)
{
    if (!OnProcessMessageReceived || !FBrowser)
        return;
    bool handled = false;
    OnProcessMessageReceived(this, FBrowser.get(), TCefProcessId::PID_RENDERER, message, handled);
}

void TChromium::CloseBrowser(bool force)
{
    if (!FBrowser || FClosing)
        return;
    QWebEngineView* view = FBrowser->View();
    if (force) {
        FClosing = true;
        view->deleteLater();
    } else {
        // The page may refuse (beforeunload); when it agrees it asks to be closed.
        view->page()->triggerAction(QWebEnginePage::RequestClose);
    }
}

int TChromium::LoadTimeLimitMs() { return GLoadTimeLimitMs; }

void TChromium::SetLoadTimeLimitMsForTests(int ms) { GLoadTimeLimitMs = ms; }

bool TChromium::DeleteCookies()
{
    if (!FBrowser || FClosing)
        return false;
    FBrowser->View()->page()->profile()->cookieStore()->deleteAllCookies();
    return true;
}

// TChromiumWindow methods:

TChromiumWindow::TChromiumWindow(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    FOpenGL = shared && shared->isValid();
}

TChromiumWindow::~TChromiumWindow()
{
    if (FChromium.FBrowser) {
        QWebEngineView* view = FChromium.FBrowser->View();
        disconnect(view, nullptr, this, nullptr);
        disconnect(view->page(), nullptr, this, nullptr);
        delete view;
    }
}

bool TChromiumWindow::CreateBrowser()
{
    if (!GlobalCEFApp || !GlobalCEFApp->GlobalContextInitialized() || FChromium.FBrowser)
        return false;

    auto* view = new QWebEngineView(this);
    auto* page = new TCefPage(GlobalCEFApp->Profile(), view);
    view->setPage(page);
    // Keyboard focus given to this control goes to the page.
    setFocusProxy(view);
    auto* gate =
        new TCefBridgeGate(page, FChromium.BridgeOrigins,
                           FChromium.ServiceOrigins.isEmpty() ? FChromium.BridgeOrigins : FChromium.ServiceOrigins);
    page->SetGate(gate);
    // The engine's default hands an address of a scheme it does not know (mailto:, ms-msdt:,
    // smb:, made-up ones, ...) to the system's handler for it, from any document.
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    FChromium.FBrowser = std::make_unique<TCefBrowser>(&FChromium, view, gate);
    TCefBrowser* browser = FChromium.FBrowser.get();
    InstallExtensions(page, browser, gate);

    connect(view, &QObject::destroyed, this, [this] {
        FChromium.FBrowser.reset();
        FChromium.FClosing = false;
    });
    // A frame of another origin that the user has clicked may close the top window too: the
    // document that holds the focus must be the service's as well.
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, gate] {
        QPointer<TChromiumWindow> guard(this);
        gate->Ask(TCefBridgeGate::TDocument::Focused, true, [guard](bool service) {
            if (guard && service)
                guard->FChromium.CloseBrowser(true);
        });
    });
    // No window is opened here; a new window the service's document asked for, by a click or a
    // key (the user has then focused the document that asks), goes to the owner.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this, gate, browser](QWebEngineNewWindowRequest& request) {
                const QUrl url = request.requestedUrl();
                if (!request.isUserInitiated() || !IsWebAddress(url))
                    return;
                QPointer<TChromiumWindow> guard(this);
                gate->Ask(TCefBridgeGate::TDocument::Focused, true, [guard, browser, url](bool service) {
                    if (!guard || !service || guard->FChromium.FClosing || !guard->FChromium.OnBeforePopup)
                        return;
                    TChromium* chromium = &guard->FChromium;
                    chromium->OnBeforePopup(chromium, browser, browser->GetMainFrame(),
                                            url.toString(QUrl::FullyEncoded), true);
                });
            });

    // A server that takes the connection and never answers would leave the load running for good.
    auto* loadLimit = new QTimer(view);
    loadLimit->setSingleShot(true);
    connect(loadLimit, &QTimer::timeout, this, [this, browser, page] {
        if (FChromium.FClosing || !FChromium.LimitLoadTime)
            return;
        page->triggerAction(QWebEnginePage::Stop);
        if (FChromium.OnLoadError)
            FChromium.OnLoadError(&FChromium, browser, browser->GetMainFrame(), kErrTimedOut,
                                  QStringLiteral("The page did not answer in time"), page->url().toString());
    });

    // CefLoadHandler methods:
    connect(page, &QWebEnginePage::loadingChanged, this, [this, browser, loadLimit](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            loadLimit->start(TChromium::LoadTimeLimitMs());
        else
            loadLimit->stop();
        if (FChromium.FClosing)
            return;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            // Addresses without HTTP (data:, file:) count as answered with 200.
            const bool http = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
            if (FChromium.OnLoadEnd)
                FChromium.OnLoadEnd(&FChromium, browser, browser->GetMainFrame(), http ? info.errorCode() : 200);
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            // An HTTP error status is still an answer: the page has loaded.
            if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                if (FChromium.OnLoadEnd)
                    FChromium.OnLoadEnd(&FChromium, browser, browser->GetMainFrame(), info.errorCode());
            } else if (FChromium.OnLoadError) {
                FChromium.OnLoadError(&FChromium, browser, browser->GetMainFrame(), info.errorCode(),
                                      info.errorString(), info.url().toString());
            }
        }
        // A stopped load (replaced by another navigation, turned into a download) did not fail.
    });
    // A dead renderer leaves a frozen white page: report it as the failure it is.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, browser, page](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (FChromium.FClosing || status == QWebEnginePage::NormalTerminationStatus || !FChromium.OnLoadError)
                    return;
                FChromium.OnLoadError(&FChromium, browser, browser->GetMainFrame(), kErrFailed,
                                      TerminationText(status, exitCode), page->url().toString());
            });

    // Neither the chat nor the service pages need a camera, a microphone, the location or
    // notifications; an unanswered request would leave the page waiting forever.
    connect(page, &QWebEnginePage::featurePermissionRequested, page,
            [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });

    layout()->addWidget(view);
    const QUrl address(FChromium.DefaultUrl);
    if (address.isValid()) {
        page->load(address);
        // After the load has been asked for: the engine's threads go on meanwhile.
        PrepareOpenGLDrawing();
        return true;
    }
    PrepareOpenGLDrawing();
    // The engine would show about:blank and never report a load: an address that cannot be
    // read (a port typo, a blank in the host) fails like any other load, once the caller is done.
    const QString problem = address.errorString();
    QMetaObject::invokeMethod(
        view,
        [this, browser, problem] {
            if (!FChromium.FClosing && FChromium.OnLoadError)
                FChromium.OnLoadError(&FChromium, browser, browser->GetMainFrame(), ErrInvalidUrl, problem,
                                      FChromium.DefaultUrl);
        },
        Qt::QueuedConnection);
    return true;
}

bool TChromiumWindow::Initialized() const { return FChromium.FBrowser && !FChromium.FClosing; }

void TChromiumWindow::AlignClient()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

bool TChromiumWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Where the engine has OpenGL, a page view draws its window through it, and a window already on
// the screen is made anew for that when the view comes (it vanishes and comes back). Made an
// OpenGL one while nobody sees it, the window takes the view later as it is; until then it is
// drawn the plain way, without the cost of starting OpenGL drawing for its first paint.
void TChromiumWindow::PrepareWindow()
{
    QWidget* top = window();
    if (!FOpenGL || top == this || top->isVisible())
        return;
    top->winId();
    QWindow* native = top->windowHandle();
    if (!native || native->surfaceType() == QSurface::OpenGLSurface)
        return;
    native->destroy();
    native->setSurfaceType(QSurface::OpenGLSurface);
    native->create();
}

// Once a page view is in it, the window is drawn through OpenGL, on the native window it already
// has; the toolkit only readies that drawing itself when it makes a native window, so it is
// readied here, before the next paint.
void TChromiumWindow::PrepareOpenGLDrawing()
{
    QWindow* native = window()->windowHandle();
    QBackingStore* store = window()->backingStore();
    if (!FOpenGL || !native || native->surfaceType() != QSurface::OpenGLSurface || !store || !store->handle()
        || store->handle()->rhi())
        return;
    store->handle()->setRhiConfig(QPlatformBackingStoreRhiConfig(QPlatformBackingStoreRhiConfig::OpenGL));
}
