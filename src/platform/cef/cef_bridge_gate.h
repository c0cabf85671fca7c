#pragma once

// Inside the layer: which documents of a page the bridge serves. Asked at the moment of each call,
// each script and each request of a document: the document's own origin must be one of the
// trusted origins and that of the page's top document, and no top-level navigation from or to
// another origin may be under way. An opaque origin (a sandboxed document) is never trusted.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTimer;
class QWebEnginePage;

class TCefBridgeGate : public QObject {
public:
    // The bridge serves documents of the origins of the bridge's addresses; the documents of the
    // service's addresses are the service's (their dialogs and requests count). Without any
    // address, no document is.
    TCefBridgeGate(QWebEnginePage* page, const QList<QUrl>& bridge, const QList<QUrl>& service);

    enum class TDocument {
        Top, // the page's top document
        Focused // the top document and every document inside it that holds the keyboard focus
    };

    // The page's top address is of a bridge origin and no navigation crosses origins.
    bool Serves() const;
    // The same, for a document of the given origin ("null" for an opaque one): it must also be
    // the origin of the top address.
    bool ServesOrigin(const QString& origin) const;
    // Whether the origin is one of the bridge's, wherever the page stands.
    bool Trusts(const QString& origin) const;
    // A document of the given origin is the service's: the origin is the service's and that of
    // the top address, and no navigation crosses origins.
    bool IsService(const QString& origin) const;

    // Answers whether the document's own origin (for Focused, that of each document on the way)
    // is served by the bridge, or, with service true, is the service's. Asynchronous unless the
    // answer is no at once: the origin is read in a script world of its own, which the page's
    // scripts cannot reach.
    void Ask(TDocument which, bool service, std::function<void(bool)> answer) const;

    // The web's serialisation of the origin of an http or https address ("http://host:8080",
    // the scheme's own port left out); empty for every other address, which no origin matches.
    static QString OriginOf(const QUrl& url);

    // A top-level navigation to another origin that has not committed by then is stopped: 30 s.
    static int CrossingLimitMs();

private:
    bool Trusted(const QUrl& url) const;
    bool Stands(const QStringList& origins, const QString& origin) const;

    QWebEnginePage* FPage;
    QStringList FOrigins;
    QStringList FServiceOrigins;
    bool FCrossing = false;
    QString FDestination; // the origin of the latest top-level navigation
    QTimer* FCrossingLimit;
};
