// The multipart post over real HTTP and HTTPS, against the development chat service and against
// a raw socket that keeps the request exactly as it arrived.

#include "devserver_fixture.h"
#include "loopback_listener.h"
#include "post_fixture.h"
#include "sized_file.h"
#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using test_support::DevServer;
using test_support::LoopbackListener;

namespace {

// Accepts one request, keeps it whole and answers with a fixed response.
class RawServer {
public:
    explicit RawServer(QByteArray AAnswer)
        : FAnswer(std::move(AAnswer))
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = FServer.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                FRequest += s->readAll();
                const qsizetype headerEnd = FRequest.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\r\nContent-Length: *(\\d+)"),
                                                                     QRegularExpression::CaseInsensitiveOption)
                                                      .match(QString::fromLatin1(FRequest.left(headerEnd)));
                const qsizetype contentLength = m.hasMatch() ? m.captured(1).toLongLong() : 0;
                if (FRequest.size() - headerEnd - 4 < contentLength)
                    return;
                s->write(FAnswer);
                s->disconnectFromHost();
                FComplete = true;
            });
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/arquivo/upload").arg(FServer.serverPort()); }
    QByteArray Request() const { return FRequest; }
    bool Complete() const { return FComplete; }

private:
    QTcpServer FServer;
    QByteArray FAnswer;
    QByteArray FRequest;
    bool FComplete = false;
};

QByteArray Content()
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7 % 256));
    bytes.append("\r\n--not-a-boundary\r\n");
    return bytes;
}

} // namespace

class PostTest : public PostTestCase {
    Q_OBJECT

private slots:
    void exactRequest()
    {
        RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        const QByteArray bytes = Content();
        const PostResult r = PostOnWorker(server.Url(), MakeFile(QStringLiteral("ção.bin"), bytes));
        QCOMPARE(r.Erro, QString());
        QCOMPARE(r.Retorno, QStringLiteral("ok"));
        QVERIFY(server.Complete());

        const QByteArray requestText = server.Request();
        const qsizetype bodyStart = requestText.indexOf("\r\n\r\n");
        const QList<QByteArray> headerLines = requestText.left(bodyStart).split('\n');
        QCOMPARE(headerLines.first().trimmed(), QByteArray("POST /arquivo/upload HTTP/1.1"));
        QByteArray boundary;
        for (const QByteArray& c : headerLines) {
            QVERIFY2(!c.toLower().startsWith("expect:"), c.constData());
            QVERIFY2(!c.toLower().startsWith("transfer-encoding:"), c.constData());
            if (c.toLower().startsWith("content-type:")) {
                const QByteArray value = c.mid(13).trimmed();
                QVERIFY2(value.startsWith("multipart/form-data; boundary="), value.constData());
                boundary = value.mid(30);
            }
        }
        QVERIFY(!boundary.isEmpty());
        const QByteArray wanted = "--" + boundary
            + "\r\n"
              "Content-Disposition: form-data; name=\"File1\"; filename=\"\xC3\xA7\xC3\xA3o.bin\"\r\n"
              "Content-Type: application/octet-stream\r\n"
              "\r\n"
            + bytes + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(requestText.mid(bodyStart + 4), wanted);
    }

    void uploadToService_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("filename");
        QTest::addColumn<QByteArray>("systemName"); // when not UTF-8: the name's bytes on disk
        QTest::newRow("plain name") << QStringLiteral("dados.bin") << QByteArray("dados.bin") << QByteArray();
        QTest::newRow("non-ASCII name as raw UTF-8")
            << QStringLiteral("ção.txt") << QByteArray("\xC3\xA7\xC3\xA3o.txt") << QByteArray();
        // Multi-byte in every code page that has it: only a reading of the answer's own bytes
        // brings it back.
        QTest::newRow("CJK name as raw UTF-8")
            << QStringLiteral("日本語.txt") << QStringLiteral("日本語.txt").toUtf8() << QByteArray();
        // libcurl writes a double quote percent-encoded, the rule HTML forms follow.
        QTest::newRow("double quote percent-encoded")
            << QStringLiteral("a\"b.txt") << QByteArray("a%22b.txt") << QByteArray();
        // As the file dialog gives such a name: each byte outside UTF-8 kept as U+DC00 + byte.
        QTest::newRow("Latin-1 name sent as it reads, in UTF-8")
            << QStringLiteral("relat") + QChar(0xDCF3) + QStringLiteral("rio.txt") << QByteArray("relat\xC3\xB3rio.txt")
            << QByteArray("relat\xF3rio.txt");
        QTest::newRow("Windows-1252 letter and a byte it leaves undefined")
            << QString(QChar(0xDC80)) + QStringLiteral(" ") + QChar(0xDC81) + QStringLiteral(".txt")
            << QByteArray("\xE2\x82\xAC \xEF\xBF\xBD.txt") << QByteArray("\x80 \x81.txt");
    }
    void uploadToService()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, filename);
        QFETCH(QByteArray, systemName);
        DevServer server;
        QVERIFY(server.Start());
        const QByteArray bytes = Content();
        if (!systemName.isEmpty())
            FileWithNameBytes(FDir, systemName, bytes);
        const QString pathToPost = systemName.isEmpty() ? MakeFile(name, bytes) : FDir.path() + u'/' + name;
        const PostResult r = PostOnWorker(server.UploadUrl(), pathToPost);
        QCOMPARE(r.Erro, QString());
        const QStringList uploads = server.EventsStarting(QStringLiteral("upload "));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(
            uploads.first(),
            QStringLiteral(
                "upload File1 filename=\"%1\" size=%2 content-type=\"application/octet-stream\" transfer-encoding=none")
                .arg(QString::fromUtf8(filename))
                .arg(bytes.size()));
        // The stored file comes back byte for byte from the address the answer gives.
        const QString script = TnAnexos::LerRetornoUpload(r.Retorno, r.Erro, QString()).ScriptUploadFile;
        const QString url = script.section(QStringLiteral("\", \""), 1).chopped(2);
        QVERIFY2(url.startsWith(server.Url()), qPrintable(script));
        QVERIFY2(script.startsWith(QStringLiteral("uploadFile(\"%1\", \"").arg(QString::fromUtf8(filename))),
                 qPrintable(script));
        QCOMPARE(server.Get(url.mid(server.Url().size())).body, bytes);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error status: the status line")
            << QStringLiteral("500") << QStringLiteral("HTTP/1.1 500 Internal Server Error");
        QTest::newRow("dropped connection") << QStringLiteral("drop") << QString();
    }
    void failures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        DevServer server;
        QVERIFY(server.Start());
        server.SetUpload(mode);
        const PostResult r = PostOnWorker(server.UploadUrl(), MakeFile(QStringLiteral("f.txt"), "abc"));
        QCOMPARE(r.Retorno, QString());
        QVERIFY(!r.Erro.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(r.Erro, expected);
        QVERIFY(server.EventsStarting(QStringLiteral("upload-answer ok")).isEmpty());
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << QStringLiteral("missing.txt");
        QTest::newRow("a folder") << QString();
        // Opening a pipe would wait for a writer that never comes.
        QTest::newRow("a named pipe") << QStringLiteral("pipe");
    }
    void unreadableFile()
    {
        QFETCH(QString, path);
        DevServer server;
        QVERIFY(server.Start());
        if (path == QStringLiteral("pipe") && !QFileInfo::exists(FDir.filePath(path)))
            QCOMPARE(::mkfifo(qPrintable(FDir.filePath(path)), 0600), 0);
        const PostResult r = PostOnWorker(server.UploadUrl(), path.isEmpty() ? FDir.path() : FDir.filePath(path));
        QVERIFY(!r.Erro.isEmpty());
        QVERIFY(server.EventsStarting(QStringLiteral("request POST")).isEmpty());
    }

    void noService()
    {
        quint16 port;
        {
            QTcpServer unused;
            unused.listen(QHostAddress::LocalHost, 0);
            port = unused.serverPort();
        }
        const PostResult r = PostOnWorker(QStringLiteral("http://127.0.0.1:%1/arquivo/upload").arg(port),
                                          MakeFile(QStringLiteral("n.txt"), "x"));
        QVERIFY(!r.Erro.isEmpty());
    }

    // Refused like an untrusted one: nothing reaches the service, and the error says why.
    void tlsRefused_data()
    {
        QTest::addColumn<QStringList>("certificate");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("self-signed, not trusted") << QStringList() << false;
        QTest::newRow("trusted, made for another name")
            << QStringList{QStringLiteral("--cert-name"), QStringLiteral("outro.parvilon.test")} << true;
        QTest::newRow("trusted, expired") << QStringList{QStringLiteral("--cert-expired")} << true;
    }
    void tlsRefused()
    {
        QFETCH(QStringList, certificate);
        QFETCH(bool, trusted);
        DevServer server;
        QVERIFY(server.Start(QStringList{QStringLiteral("--https")} + certificate));
        if (trusted)
            qputenv("CURL_CA_BUNDLE", server.Certificate().toLocal8Bit());
        const PostResult r = PostOnWorker(server.UploadUrl(), MakeFile(QStringLiteral("tls.txt"), "seguro"));
        qunsetenv("CURL_CA_BUNDLE");
        QVERIFY(!r.Erro.isEmpty());
        QVERIFY(server.EventsStarting(QStringLiteral("request ")).isEmpty());
    }

    void httpsWithTheTrustedCertificate()
    {
        DevServer server;
        QVERIFY(server.Start({QStringLiteral("--https")}));
        // The standard variable of the curl tool names the one CA this test trusts.
        qputenv("CURL_CA_BUNDLE", server.Certificate().toLocal8Bit());
        const PostResult accepted = PostOnWorker(server.UploadUrl(), MakeFile(QStringLiteral("tls.txt"), "seguro"));
        qunsetenv("CURL_CA_BUNDLE");
        QCOMPARE(accepted.Erro, QString());
        QCOMPARE(server.EventsStarting(QStringLiteral("upload-answer ok")).size(), 1);
    }

    // Each answer ends as the page needs it, and the next request works.
    void answersEnd_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        const QString prefix = TnAnexos::CPrefixoErroUpload + u' ';
        QTest::newRow("nomarkers: an HTML page is an error")
            << "nomarkers" << prefix + "A resposta do serviço não traz o nome e o endereço do arquivo enviado.";
        QTest::newRow("big: an answer above the cap is an error")
            << "big" << prefix + "A resposta do serviço passa do limite de 1048576 bytes.";
        QTest::newRow("stall: the no-progress limit ends it") << "stall" << prefix + "Operation too slow";
        QTest::newRow("slow: within the limits, success") << "slow" << QString();
    }
    void answersEnd()
    {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        DevServer server;
        QVERIFY(server.Start());
        // The stall waits for the shortened limit; the others run with the shipped ones.
        if (mode == QStringLiteral("stall"))
            TnAnexos::SetLimitesUploadParaTestes({30000, 1, 1024 * 1024});
        server.SetUpload(mode);
        const QString postedFile = MakeFile(QStringLiteral("r.txt"), "resposta");
        const PostResult r = PostOnWorker(server.UploadUrl(), postedFile);
        TnAnexos::SetLimitesUploadParaTestes({});
        const TnAnexos::TnRetornoUpload readBack =
            TnAnexos::LerRetornoUpload(r.Retorno, r.Erro, TnAnexos::CPrefixoErroUpload);
        if (message.isEmpty()) {
            QCOMPARE(readBack.MensagemErro, QString());
            QVERIFY2(readBack.ScriptUploadFile.startsWith(
                         QStringLiteral("uploadFile(\"r.txt\", \"%1/files/").arg(server.Url())),
                     qPrintable(readBack.ScriptUploadFile));
        } else {
            QVERIFY2(readBack.MensagemErro.startsWith(message), qPrintable(readBack.MensagemErro));
            QCOMPARE(readBack.ScriptUploadFile, QString());
        }

        server.SetUpload(QStringLiteral("ok"));
        const PostResult nextPost = PostOnWorker(server.UploadUrl(), postedFile);
        QCOMPARE(nextPost.Erro, QString());
        QVERIFY(TnAnexos::LerRetornoUpload(nextPost.Retorno, nextPost.Erro, QString()).MensagemErro.isEmpty());
    }

    // A server whose queue of connections is full never completes a handshake.
    void connectLimit()
    {
        const LoopbackListener full(0);
        QVERIFY(full.Listening());
        std::vector<int> queued;
        for (int i = 0; i < 4; ++i) {
            queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect(queued.back(), full.Address(), LoopbackListener::kAddressSize);
        }
        TnAnexos::SetLimitesUploadParaTestes({300, 60, 1024 * 1024});
        const PostResult r = PostOnWorker(QStringLiteral("http://127.0.0.1:%1/arquivo/upload").arg(full.Port()),
                                          MakeFile(QStringLiteral("c.txt"), "c"));
        TnAnexos::SetLimitesUploadParaTestes({});
        for (int fd : queued)
            ::close(fd);
        // libcurl words the same time-out by where it was met: its own text or the connect phase's.
        QVERIFY2(
            r.Erro.contains(QRegularExpression(QStringLiteral("Timeout was reached|Connection timed? ?out after"))),
            qPrintable(r.Erro));
    }

    // The server stops reading while the file is half sent; the file changes; then it reads on.
    void fileThatChangesWhileSent_data()
    {
        QTest::addColumn<qint64>("newSize");
        QTest::newRow("grows") << qint64(64 << 20) + 1;
        QTest::newRow("shrinks") << qint64(1);
    }
    void fileThatChangesWhileSent()
    {
        QFETCH(qint64, newSize);
        const QString postedFile = FDir.filePath(QStringLiteral("muda.bin"));
        QFile f(postedFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(qint64(64) << 20));
        f.close();

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket* connection = nullptr;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            connection = server.nextPendingConnection();
            connection->setReadBufferSize(65536);
        });
        const QString url = QStringLiteral("http://127.0.0.1:%1/arquivo/upload").arg(server.serverPort());
        TThreadHttpPost worker;
        worker.SetMetodo(
            std::make_shared<std::function<QString()>>([=] { return TnParvilonUtils::SendPostData(url, postedFile); }));
        bool done = false;
        worker.OnTerminate = [&](TThreadHttpPost&) { done = true; };
        worker.Start();
        QTRY_VERIFY_WITH_TIMEOUT(connection && connection->bytesAvailable() >= 65536, 20000);
        QVERIFY(!done);

        QVERIFY(f.resize(newSize));
        connection->setReadBufferSize(0);
        QObject::connect(connection, &QTcpSocket::readyRead, connection, [connection] { connection->readAll(); });
        connection->readAll();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(worker.Retorno(), QString());
        QCOMPARE(worker.Erro(), QStringLiteral("O arquivo \"%1\" mudou de tamanho durante o envio.").arg(postedFile));
    }

    void destroyingAStalledWorkerEndsIt()
    {
        DevServer server;
        QVERIFY(server.Start());
        server.SetUpload(QStringLiteral("stall"));
        const QString url = server.UploadUrl();
        const QString postedFile = MakeFile(QStringLiteral("s.txt"), "s");
        bool finished = false;
        {
            TThreadHttpPost worker;
            worker.SetMetodo(std::make_shared<std::function<QString()>>(
                [=] { return TnParvilonUtils::SendPostData(url, postedFile); }));
            worker.OnTerminate = [&](TThreadHttpPost&) { finished = true; };
            worker.Start();
            QVERIFY(server.WaitForEventStarting(QStringLiteral("upload-answer stall")));
            QVERIFY(!worker.Terminated());
        }
        QCoreApplication::processEvents();
        QVERIFY(!finished);
    }
};

QTEST_GUILESS_MAIN(PostTest)
#include "post_test.moc"
