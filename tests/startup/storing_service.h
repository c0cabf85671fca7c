#pragma once

// A service whose every page stores a cookie and a localStorage value of its own kind ("chat"
// for the chat login page, "servico" for any other) and reports, by the images it asks for,
// what the engine held: every localStorage value of the origin as a query, and the cookies that
// came with the request.

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

namespace launcher {

class StoringService : public QObject {
public:
    StoringService()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        });
        FServer.listen(QHostAddress::LocalHost, 0);
    }

    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }
    // The paths asked for so far, each followed by a blank and its cookies, sorted by name:
    // "/seen?chat=sim&servico=sim chat=sim; servico=sim".
    QStringList Requests() const { return FRequests; }
    // What a next run asks for is then told apart from what an earlier one did.
    void ForgetRequests() { FRequests.clear(); }

    bool WaitFor(const QString& start, int timeoutMs = 60000) const
    {
        return QTest::qWaitFor(
            [&] {
                return std::any_of(FRequests.cbegin(), FRequests.cend(),
                                   [&](const QString& r) { return r.startsWith(start); });
            },
            timeoutMs);
    }

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = FPending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        QList<QByteArray> cookies;
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("cookie:"))
                cookies = line.mid(7).trimmed().split(';');
        for (QByteArray& cookie : cookies)
            cookie = cookie.trimmed();
        std::sort(cookies.begin(), cookies.end());
        FRequests << QString::fromUtf8(path + ' ' + cookies.join("; "));
        FPending.remove(socket);
        QByteArray body;
        QByteArray headers;
        if (path.startsWith("/seen") || path.startsWith("/stored")) {
            body = "GIF89a";
        } else {
            const QByteArray kind = path.startsWith("/ChatWidget/Login/") ? "chat" : "servico";
            headers = "Set-Cookie: " + kind + "=sim; Max-Age=86400; Path=/\r\n";
            body = "<html><body>" + kind
                + "<script>"
                  "function held() { return Object.keys(localStorage).sort()"
                  ".map(function (k) { return k + '=' + localStorage.getItem(k); }).join('&'); }"
                  "new Image().src = '/seen?' + held();"
                  "localStorage.setItem('"
                + kind
                + "', 'sim');"
                  "new Image().src = '/stored?' + held();"
                  "</script></body></html>";
        }
        QByteArray response =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n";
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + headers;
        response += "Connection: close\r\n\r\n" + body;
        socket->write(response);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FPending;
    QStringList FRequests;
};

} // namespace launcher
