#pragma once

// Runs the real development chat service for a test and talks to it over real HTTP(S).

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

struct HttpAnswer {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

class DevServerProcess {
public:
    QTemporaryDir storage;
    QProcess process;
    QUrl base;
    QString certificatePath;
    QNetworkAccessManager network;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();

    ~DevServerProcess() { stop(); }

    // Starts the server; false (with the reason in QTest's log) when it did not come up.
    bool start(const QStringList& extraArguments = {})
    {
        process.setProgram(QStringLiteral(PARVILON_DEVSERVER));
        process.setArguments(QStringList{"--port", "0", "--storage", storage.path()} + extraArguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        const QByteArray first = readLine();
        if (!first.startsWith("listening ")) {
            qWarning() << "unexpected first line" << first << process.readAllStandardError();
            return false;
        }
        base = QUrl(QString::fromUtf8(first.mid(10).trimmed()));
        if (extraArguments.contains("--https")) {
            const QByteArray second = readLine();
            if (!second.startsWith("certificate "))
                return false;
            certificatePath = QString::fromUtf8(second.mid(12).trimmed());
        }
        return base.isValid() && base.port() > 0;
    }

    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
            process.waitForFinished(10000);
        }
    }

    QUrl url(const QString& pathAndQuery) const { return QUrl(base.toString() + pathAndQuery); }

    QNetworkRequest request(const QUrl& address) const
    {
        QNetworkRequest request(address);
        request.setSslConfiguration(ssl);
        return request;
    }

    QNetworkReply* startGet(const QString& pathAndQuery) { return network.get(request(url(pathAndQuery))); }

    // Waits for the reply with a generous deadline; the answer says whether it finished.
    static HttpAnswer wait(QNetworkReply* reply, int deadlineMs = 30000)
    {
        HttpAnswer answer;
        if (!reply->isFinished()) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(deadlineMs);
        }
        answer.finished = reply->isFinished();
        if (answer.finished) {
            answer.error = reply->error();
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.body = reply->readAll();
        }
        reply->deleteLater();
        return answer;
    }

    HttpAnswer get(const QString& pathAndQuery) { return wait(startGet(pathAndQuery)); }

    QString events() { return QString::fromUtf8(get("/_events").body); }
    QStringList eventLines() { return events().split('\n', Qt::SkipEmptyParts); }
    bool hasEvent(const QString& line) { return eventLines().contains(line); }
    bool clearEvents() { return get("/_control?events=clear").status == 200; }

private:
    QByteArray readLine()
    {
        QDeadlineTimer deadline(30000);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(100);
        return process.readLine();
    }
};
