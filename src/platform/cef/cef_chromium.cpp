#include "cef_chromium.h"

#include "cef_application.h"
#include "cef_bridge.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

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
    const char* kind = status == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                       : status == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                            : "ended abnormally";
    return QStringLiteral("The render process %1 (exit code %2)").arg(QLatin1String(kind)).arg(exitCode);
}

} // namespace

// TCefFrame methods:

QString TCefFrame::GetUrl() const
{
    return FPage->url().toString();
}

void TCefFrame::ExecuteJavaScript(const QString& code, const QString&, int)
{
    if (!FGate->Serves())
        return;
    FPage->runJavaScript(code, QWebEngineScript::MainWorld);
}

void TCefFrame::ExecuteJavaScriptAndWait(const QString& code, int timeoutMs)
{
    if (!FGate->Serves())
        return;
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    FPage->runJavaScript(code, QWebEngineScript::MainWorld, [guard](const QVariant&) {
        if (guard)
            guard->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// TCefBrowser methods:

TCefBrowser::TCefBrowser(TChromium* owner, QWebEngineView* view, const TCefBridgeGate* gate)
    : FOwner(owner), FView(view), FMainFrame(view->page(), gate)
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

int TChromium::LoadTimeLimitMs()
{
    return GLoadTimeLimitMs;
}

void TChromium::SetLoadTimeLimitMsForTests(int ms)
{
    GLoadTimeLimitMs = ms;
}

bool TChromium::DeleteCookies()
{
    if (!FBrowser || FClosing)
        return false;
    FBrowser->View()->page()->profile()->cookieStore()->deleteAllCookies();
    return true;
}

// TChromiumWindow methods:

TChromiumWindow::TChromiumWindow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    auto* page = new QWebEnginePage(GlobalCEFApp->Profile(), view);
    view->setPage(page);
    // Keyboard focus given to this control goes to the page.
    setFocusProxy(view);
    auto* gate = new TCefBridgeGate(page, FChromium.BridgeOrigins);
    FChromium.FBrowser = std::make_unique<TCefBrowser>(&FChromium, view, gate);
    TCefBrowser* browser = FChromium.FBrowser.get();
    InstallExtensions(page, browser, gate);

    connect(view, &QObject::destroyed, this, [this] {
        FChromium.FBrowser.reset();
        FChromium.FClosing = false;
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] { FChromium.CloseBrowser(true); });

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
        return true;
    }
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

bool TChromiumWindow::Initialized() const
{
    return FChromium.FBrowser && !FChromium.FClosing;
}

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
