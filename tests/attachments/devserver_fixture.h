#pragma once

// The development chat service, started for one test on a free port, with its event log and
// upload switch reached over real HTTP(S).

#include "child_process.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>

class DevServer {
public:
    // AOpcoesTls: further switches of the certificate, such as --cert-expired. ANomes: further
    // names it answers to, besides its address and localhost (a proxy's names).
    explicit DevServer(bool AHttps = false, const QStringList& AOpcoesTls = {}, const QStringList& ANomes = {})
    {
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--storage"), FStorage.path()};
        for (const QString& nome : ANomes)
            args << QStringLiteral("--name") << nome;
        if (AHttps)
            args << QStringLiteral("--https") << AOpcoesTls;
        // A certificate made to be refused cannot be checked when the test reads the log.
        FVerificarTls = AOpcoesTls.isEmpty();
        FProcess.setProgram(QStringLiteral(PARVILON_DEVSERVER));
        FProcess.setArguments(args);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        test_support::EndWithTheTest(FProcess);
        FProcess.start();
        const QByteArray linha = LerLinha();
        const QByteArray prefixo = "listening ";
        if (!linha.startsWith(prefixo))
            qFatal("development service did not start: %s", linha.constData());
        FUrl = QString::fromUtf8(linha.mid(prefixo.size()));
        if (AHttps) {
            const QByteArray cert = LerLinha();
            FCertificado = QString::fromUtf8(cert.mid(QByteArray("certificate ").size()));
        }
    }
    ~DevServer()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    QString Url() const { return FUrl; }
    QString UploadUrl() const { return FUrl + QStringLiteral("/arquivo/upload"); }
    QString Certificado() const { return FCertificado; }
    QString Storage() const { return FStorage.path(); }

    QByteArray Get(const QString& APath) const
    {
        QByteArray corpo;
        CURL* h = curl_easy_init();
        const QByteArray url = (FUrl + APath).toUtf8();
        const QByteArray ca = FCertificado.toUtf8();
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        if (!ca.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
        if (!FVerificarTls) {
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        curl_easy_setopt(
            h, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* c) {
                static_cast<QByteArray*>(c)->append(d, qsizetype(s * n));
                return s * n;
            });
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &corpo);
        const CURLcode rc = curl_easy_perform(h);
        curl_easy_cleanup(h);
        if (rc != CURLE_OK)
            qFatal("GET %s failed: %s", url.constData(), curl_easy_strerror(rc));
        return corpo;
    }

    QStringList Events() const
    {
        return QString::fromUtf8(Get(QStringLiteral("/_events"))).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList Events(const QString& APrefixo) const
    {
        return Events().filter(QRegularExpression(u'^' + QRegularExpression::escape(APrefixo)));
    }
    void SetUpload(const QString& AModo) const { Get(QStringLiteral("/_control?upload=") + AModo); }

    // Waits, with a deadline, until an event starting with the prefix is in the log.
    bool AguardarEvento(const QString& APrefixo, int AMs = 30000) const
    {
        return QTest::qWaitFor([&] { return !Events(APrefixo).isEmpty(); }, AMs);
    }

private:
    QByteArray LerLinha()
    {
        QDeadlineTimer limite(30000);
        while (!FProcess.canReadLine() && !limite.hasExpired() && FProcess.state() != QProcess::NotRunning)
            FProcess.waitForReadyRead(100);
        return FProcess.readLine().trimmed();
    }

    QTemporaryDir FStorage;
    QProcess FProcess;
    QString FUrl;
    QString FCertificado;
    bool FVerificarTls = true;
};
