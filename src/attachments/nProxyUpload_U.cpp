#include "nProxyUpload_U.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

TnProxyUpload TnProxyUpload::Para(const QString& AUrl)
{
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(AUrl)));
    // The first entry libcurl can use wins; the list ends with the direct way when nothing fits.
    for (const QNetworkProxy& proxy : proxies) {
        QString esquema;
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy: return {};
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy: esquema = QStringLiteral("http"); break;
        case QNetworkProxy::Socks5Proxy:
            // The proxy resolves the name, as it does for an HTTP proxy.
            esquema = QStringLiteral("socks5h");
            break;
        default: continue;
        }
        if (proxy.hostName().isEmpty())
            continue;
        const QString host = proxy.hostName().contains(QLatin1Char(':'))
            ? QLatin1Char('[') + proxy.hostName() + QLatin1Char(']')
            : proxy.hostName();
        // Without a port libcurl takes its default one.
        const QString porta = proxy.port() > 0 ? QLatin1Char(':') + QString::number(proxy.port()) : QString();
        return {esquema + QStringLiteral("://") + host + porta, proxy.user(), proxy.password()};
    }
    return {};
}
