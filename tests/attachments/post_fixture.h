#pragma once

// One post on a real upload worker, as the chat window makes it.

#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"
#include "sized_file.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

struct PostResult {
    QString Retorno;
    QString Erro;
};

// Posts on a real worker while this thread's event loop keeps the servers of the test going.
inline PostResult PostOnWorker(const QString& url, const QString& path)
{
    TThreadHttpPost worker;
    worker.SetMetodo(
        std::make_shared<std::function<QString()>>([=] { return TnParvilonUtils::SendPostData(url, path); }));
    bool ended = false;
    worker.OnTerminate = [&](TThreadHttpPost&) { ended = true; };
    worker.Start();
    if (!QTest::qWaitFor([&] { return ended; }, 30000))
        qFatal("the post did not end");
    return {worker.Retorno(), worker.Erro()};
}

// A file of the given bytes in the folder.
inline QString FileWithBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// No proxy and no trusted bundle from the environment the tests run in: each case sets its own.
inline void ClearNetworkEnvironment()
{
    for (const char* v : {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "http_proxy", "https_proxy", "no_proxy", "all_proxy",
                          "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "ALL_PROXY"})
        qunsetenv(v);
}

// The start of every post test: a folder for the files it posts, and no proxy or bundle of the
// environment the tests run in.
class PostTestCase : public QObject {
    Q_OBJECT

protected:
    RawNamesTempDir FDir; // some names in it are not UTF-8

    QString MakeFile(const QString& AName, const QByteArray& ABytes) { return FileWithBytes(FDir, AName, ABytes); }

private slots:
    void initTestCase()
    {
        ClearNetworkEnvironment();
        QVERIFY(FDir.isValid());
    }
};
