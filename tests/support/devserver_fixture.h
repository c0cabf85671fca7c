#pragma once

// The development chat service, started for a test on a free port of its own, and reached as a
// client would reach it: over real HTTP(S), with its event log read from its own endpoint.

#include "child_process.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace test_support {

// The next line the process writes on its standard output, without its line end; empty when
// none came in time or the process ended first.
inline QByteArray ReadLine(QProcess& process, int timeoutMs = 30000)
{
    (void)QTest::qWaitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, timeoutMs);
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

struct HttpAnswer {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0: no status line came
    QByteArray body;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using FormFields = QList<QPair<QString, QString>>;

class DevServer {
public:
#ifdef PARVILON_DEVSERVER
    DevServer()
        : DevServer(QStringLiteral(PARVILON_DEVSERVER))
    {
    }
#endif
    // The service's program, where the build does not name it (a benchmark is given its path).
    explicit DevServer(const QString& program)
    {
        FProcess.setProgram(program);
        // Only the launcher under test may go through a proxy the test sets up; the test's own
        // requests go straight to the service.
        FNetwork.setProxy(QNetworkProxy::NoProxy);
    }
    ~DevServer() { Stop(); }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the service with these of its switches (--https, --name, --port, ...): on a free
    // port unless --port is given, storing uploads in a folder of the test's own unless --storage
    // is. False, with the reason in the test's log, when it did not come up.
    [[nodiscard]] bool Start(const QStringList& switches = {})
    {
        QStringList arguments = switches;
        if (!arguments.contains(QStringLiteral("--port")))
            arguments << QStringLiteral("--port") << QStringLiteral("0");
        if (!arguments.contains(QStringLiteral("--storage")))
            arguments << QStringLiteral("--storage") << FStorage.path();
        FProcess.setArguments(arguments);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndWithTheTest(FProcess);
        FProcess.start();
        if (!FProcess.waitForStarted(30000)) {
            qWarning("the development service did not start: %s", qPrintable(FProcess.errorString()));
            return false;
        }
        const QByteArray listening = ReadLine(FProcess);
        if (!listening.startsWith("listening ")) {
            qWarning("the development service did not say where it listens: \"%s\"", listening.constData());
            return false;
        }
        FBase = QUrl(QString::fromUtf8(listening.mid(qstrlen("listening "))));
        if (arguments.contains(QStringLiteral("--https"))) {
            const QByteArray certificate = ReadLine(FProcess);
            if (!certificate.startsWith("certificate ")) {
                qWarning("the development service did not name its certificate: \"%s\"", certificate.constData());
                return false;
            }
            FCertificate = QString::fromUtf8(certificate.mid(qstrlen("certificate ")));
            // A certificate made to be refused is not checked by the test's own requests.
            if (arguments.contains(QStringLiteral("--cert-expired"))
                || arguments.contains(QStringLiteral("--cert-name")))
                FTls.setPeerVerifyMode(QSslSocket::VerifyNone);
            else
                FTls.setCaCertificates(QSslCertificate::fromPath(FCertificate));
        }
        return FBase.isValid() && FBase.port() > 0;
    }

    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished(10000);
    }

    QProcess& Process() { return FProcess; }
    // The folder its uploads are stored in.
    QString Storage() const { return FStorage.path(); }
    // The certificate's PEM file, with --https.
    QString Certificate() const { return FCertificate; }

    // Where it listens: scheme, host and port.
    QUrl Base() const { return FBase; }
    QString Url() const { return FBase.toString(); }
    // host:port, as the host application passes it in Url (the launcher adds the scheme).
    QString Address() const { return FBase.host() + u':' + QString::number(FBase.port()); }
    QString UploadUrl() const { return Url() + QStringLiteral("/arquivo/upload"); }
    QUrl UrlOf(const QString& pathAndQuery) const { return QUrl(Url() + pathAndQuery); }

    // The test's own requests name the service by `host`, another of its names.
    void UseHost(const QString& host) { FBase.setHost(host); }
    // The certificates the test's own requests trust (by default the service's own, with --https).
    void Trust(const QList<QSslCertificate>& certificates) { FTls.setCaCertificates(certificates); }

    // The test's own requests.
    QNetworkAccessManager& Network() const { return FNetwork; }
    QNetworkRequest Request(const QUrl& address) const
    {
        QNetworkRequest request(address);
        request.setSslConfiguration(FTls);
        return request;
    }
    QNetworkRequest Request(const QString& pathAndQuery) const { return Request(UrlOf(pathAndQuery)); }

    // Waits for the reply with a generous deadline; the answer says whether it finished.
    static HttpAnswer Wait(QNetworkReply* reply, int timeoutMs = 30000)
    {
        HttpAnswer answer;
        if (!reply->isFinished()) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            (void)finished.wait(timeoutMs);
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

    QNetworkReply* StartGet(const QString& pathAndQuery) const { return FNetwork.get(Request(pathAndQuery)); }
    HttpAnswer Get(const QString& pathAndQuery) const { return Wait(StartGet(pathAndQuery)); }
    // An address the service gave, such as a stored file's.
    HttpAnswer Fetch(const QUrl& address) const { return Wait(FNetwork.get(Request(address))); }

    HttpAnswer Post(const QString& pathAndQuery, const QByteArray& contentType, const QByteArray& body,
                    const HttpHeaders& headers = {}) const
    {
        QNetworkRequest request = Request(pathAndQuery);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        return Wait(FNetwork.post(request, body));
    }
    HttpAnswer PostForm(const QString& pathAndQuery, const FormFields& fields, const HttpHeaders& headers = {}) const
    {
        QByteArrayList form;
        for (const auto& [name, value] : fields)
            form << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        return Post(pathAndQuery, "application/x-www-form-urlencoded", form.join('&'), headers);
    }

    // What the attendant's page sends: a message or a request to the chat of login address
    // `chat`. The answer's status.
    int SendAsAttendant(const QString& chat, const FormFields& fields, const HttpHeaders& headers = {}) const
    {
        return PostForm(QStringLiteral("/_attendant/send"), FormFields{{QStringLiteral("chat"), chat}} + fields,
                        headers)
            .status;
    }

    // The event log: every event since the start or the last clearing, oldest first.
    QString EventLog() const { return QString::fromUtf8(Get(QStringLiteral("/_events")).body); }
    QStringList Events() const { return EventLog().split(u'\n', Qt::SkipEmptyParts); }
    QStringList EventsStarting(const QString& prefix) const
    {
        return Events().filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix)));
    }
    bool HasEvent(const QString& event) const { return Events().contains(event); }
    bool WaitForEvent(const QString& event, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor([&] { return HasEvent(event); }, timeoutMs);
    }
    bool WaitForEventStarting(const QString& prefix, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor([&] { return !EventsStarting(prefix).isEmpty(); }, timeoutMs);
    }
    bool ClearEvents() const { return Get(QStringLiteral("/_control?events=clear")).status == 200; }

    // Switches the upload answer (ok, 500, drop, stall, ...).
    bool SetUpload(const QString& mode) const { return Get(QStringLiteral("/_control?upload=") + mode).status == 200; }

private:
    QTemporaryDir FStorage;
    QProcess FProcess;
    QUrl FBase;
    QString FCertificate;
    QSslConfiguration FTls = QSslConfiguration::defaultConfiguration();
    // Requests change no state of the fixture that a caller sees.
    mutable QNetworkAccessManager FNetwork;
};

} // namespace test_support
