#include "cef_bridge_gate.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

// Run in the page's isolated world, where the page's own scripts cannot change what they read.
const char* const TopOrigin = "self.origin";
// The origin of the document that holds the keyboard focus, followed through the frames; empty
// when the focus is in a frame of another origin (its document cannot be read from here).
const char* const FocusedOrigin = R"JS((function () {
  var doc = document, origin = self.origin;
  for (;;) {
    var el = doc.activeElement;
    if (!el || (el.tagName !== 'IFRAME' && el.tagName !== 'FRAME')) return origin;
    var inner = null;
    try { inner = el.contentDocument; } catch (e) { }
    if (!inner || !inner.defaultView || inner.defaultView.origin !== origin) return '';
    doc = inner;
  }
})())JS";

QStringList OriginsOf(const QList<QUrl>& urls)
{
    QStringList origins;
    for (const QUrl& url : urls) {
        const QString origin = TCefBridgeGate::OriginOf(url);
        if (!origin.isEmpty() && !origins.contains(origin))
            origins << origin;
    }
    return origins;
}

} // namespace

TCefBridgeGate::TCefBridgeGate(QWebEnginePage* page, const QList<QUrl>& bridge, const QList<QUrl>& service)
    : QObject(page)
    , FPage(page)
    , FOrigins(OriginsOf(bridge))
    , FServiceOrigins(OriginsOf(service))
    , FCrossingLimit(new QTimer(this))
{
    FCrossingLimit->setSingleShot(true);
    // A server of the other origin that never answers would otherwise hold the bridge for good,
    // with the service's page still shown.
    connect(FCrossingLimit, &QTimer::timeout, this, [this] {
        FPage->triggerAction(QWebEnginePage::Stop);
        FCrossing = false;
    });
    // A top-level navigation from or to another origin, redirects included, holds the bridge until
    // its load has ended: until then a call may come from the document that goes or from the one
    // that comes, whatever the page's address says.
    connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest& request) {
        if (!request.isMainFrame())
            return;
        const bool fromOther = !FPage->url().isEmpty() && !Trusted(FPage->url());
        FCrossing = fromOther || !Trusted(request.url());
        FDestination = OriginOf(request.url());
        // Only a service's document shown can be given the bridge back; the first load and the
        // loads of other documents keep their own limits.
        const bool redirect = request.navigationType() == QWebEngineNavigationRequest::RedirectNavigation;
        if (redirect && FCrossingLimit->isActive())
            return;
        if (!fromOther && !FPage->url().isEmpty() && FDestination != OriginOf(FPage->url()))
            FCrossingLimit->start(CrossingLimitMs());
        else
            FCrossingLimit->stop();
    });
    // Committed: the document of the other origin is there and the bridge is refused to it anyway.
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (OriginOf(url) == FDestination)
            FCrossingLimit->stop();
    });
    // The end of an earlier load that the navigation replaced does not count.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && OriginOf(info.url()) == FDestination) {
            FCrossing = false;
            FCrossingLimit->stop();
        }
    });
}

int TCefBridgeGate::CrossingLimitMs() { return 30000; }

bool TCefBridgeGate::Serves() const { return !FCrossing && Trusted(FPage->url()); }

bool TCefBridgeGate::ServesOrigin(const QString& origin) const { return Serves() && Stands(FOrigins, origin); }

bool TCefBridgeGate::IsService(const QString& origin) const { return !FCrossing && Stands(FServiceOrigins, origin); }

bool TCefBridgeGate::Stands(const QStringList& origins, const QString& origin) const
{
    return !origin.isEmpty() && origins.contains(origin) && origin == OriginOf(FPage->url());
}

bool TCefBridgeGate::Trusts(const QString& origin) const { return !origin.isEmpty() && FOrigins.contains(origin); }

void TCefBridgeGate::Ask(TDocument which, bool service, std::function<void(bool)> answer) const
{
    if (service ? !IsService(OriginOf(FPage->url())) : !Serves()) {
        answer(false);
        return;
    }
    QPointer<const TCefBridgeGate> guard(this);
    FPage->runJavaScript(QString::fromLatin1(which == TDocument::Top ? TopOrigin : FocusedOrigin),
                         QWebEngineScript::ApplicationWorld,
                         [guard, service, answer = std::move(answer)](const QVariant& origin) {
                             const QString text = origin.toString();
                             answer(guard && (service ? guard->IsService(text) : guard->ServesOrigin(text)));
                         });
}

bool TCefBridgeGate::Trusted(const QUrl& url) const { return Trusts(OriginOf(url)); }

QString TCefBridgeGate::OriginOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    const int standardPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != standardPort)
        origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}
