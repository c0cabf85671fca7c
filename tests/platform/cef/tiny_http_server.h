#pragma once

// A small HTTP/1.0 server for the tests: answers each path with the status, headers and body
// given to it (404 for paths it does not know) and closes the connection.

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class TinyHttpServer : public QObject {
public:
    struct Answer {
        Answer(int _status = 200, const QByteArray& _body = {},
               const QByteArray& _contentType = "text/html; charset=utf-8", const QByteArray& _extraHeaders = {})
            : status(_status)
            , body(_body)
            , contentType(_contentType)
            , extraHeaders(_extraHeaders)
        {
        }
        int status;
        QByteArray body;
        QByteArray contentType;
        QByteArray extraHeaders;
    };

    TinyHttpServer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        });
        FServer.listen(QHostAddress::LocalHost, 0);
    }

    void Route(const QByteArray& path, const Answer& answer) { FRoutes.insert(path, answer); }
    // The headers of the latest request for a path.
    QByteArray LastRequest(const QByteArray& path) const { return FRequests.value(path); }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
    }

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = FPending[socket];
        request += socket->readAll();
        // A TLS handshake gets plain text back, as from a server that does not speak TLS.
        if (request.startsWith('\x16')) {
            FPending.remove(socket);
            socket->write("HTTP/1.0 400 Bad Request\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        FRequests.insert(path, request);
        FPending.remove(socket);
        const Answer answer = FRoutes.value(path, Answer{404, "<html><body>not found</body></html>"});
        QByteArray response = "HTTP/1.0 " + QByteArray::number(answer.status) + " Status\r\n";
        response += "Content-Type: " + answer.contentType + "\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        response += answer.extraHeaders;
        response += "Connection: close\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer FServer;
    QHash<QByteArray, Answer> FRoutes;
    QHash<QTcpSocket*, QByteArray> FPending;
    QHash<QByteArray, QByteArray> FRequests;
};
