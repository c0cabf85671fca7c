#pragma once

// Inside the layer: which documents of a page the bridge serves. Asked at the moment of each call
// and each script: the page's top document must be of one of the trusted origins, and no
// top-level navigation from or to another origin may be under way.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QWebEnginePage;

class TCefBridgeGate : public QObject {
public:
    // The origins of the given addresses are trusted; without any, no document is served.
    TCefBridgeGate(QWebEnginePage* page, const QList<QUrl>& trusted);

    bool Serves() const;

    // The web's serialisation of the origin of an http or https address ("http://host:8080",
    // the scheme's own port left out); empty for every other address, which no origin matches.
    static QString OriginOf(const QUrl& url);

private:
    bool Trusted(const QUrl& url) const;

    QWebEnginePage* FPage;
    QStringList FOrigins;
    bool FCrossing = false;
    QString FDestination;   // the origin of the latest top-level navigation
};
