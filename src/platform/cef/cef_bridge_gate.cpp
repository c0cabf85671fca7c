#include "cef_bridge_gate.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>

TCefBridgeGate::TCefBridgeGate(QWebEnginePage* page, const QList<QUrl>& trusted) : QObject(page), FPage(page)
{
    for (const QUrl& url : trusted) {
        const QString origin = OriginOf(url);
        if (!origin.isEmpty() && !FOrigins.contains(origin))
            FOrigins << origin;
    }
    // A top-level navigation from or to another origin, redirects included, holds the bridge until
    // its load has ended: until then a call may come from the document that goes or from the one
    // that comes, whatever the page's address says.
    connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest& request) {
        if (!request.isMainFrame())
            return;
        const bool fromOther = !FPage->url().isEmpty() && !Trusted(FPage->url());
        FCrossing = fromOther || !Trusted(request.url());
        FDestination = OriginOf(request.url());
    });
    // The end of an earlier load that the navigation replaced does not count.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && OriginOf(info.url()) == FDestination)
            FCrossing = false;
    });
}

bool TCefBridgeGate::Serves() const
{
    return !FCrossing && Trusted(FPage->url());
}

bool TCefBridgeGate::Trusted(const QUrl& url) const
{
    const QString origin = OriginOf(url);
    return !origin.isEmpty() && FOrigins.contains(origin);
}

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
