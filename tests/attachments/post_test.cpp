// The multipart post over real HTTP and HTTPS, against the development chat service and against
// a raw socket that keeps the request exactly as it arrived.

#include "devserver_fixture.h"
#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Accepts one request, keeps it whole and answers with a fixed response.
class RawServer {
public:
    explicit RawServer(QByteArray _AResposta) : FResposta(std::move(_AResposta))
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = FServer.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                FPedido += s->readAll();
                const qsizetype fim = FPedido.indexOf("\r\n\r\n");
                if (fim < 0)
                    return;
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("\r\nContent-Length: *(\\d+)"), QRegularExpression::CaseInsensitiveOption)
                        .match(QString::fromLatin1(FPedido.left(fim)));
                const qsizetype tamanho = m.hasMatch() ? m.captured(1).toLongLong() : 0;
                if (FPedido.size() - fim - 4 < tamanho)
                    return;
                s->write(FResposta);
                s->disconnectFromHost();
                FCompleto = true;
            });
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/arquivo/upload").arg(FServer.serverPort()); }
    QByteArray Pedido() const { return FPedido; }
    bool Completo() const { return FCompleto; }

private:
    QTcpServer FServer;
    QByteArray FResposta;
    QByteArray FPedido;
    bool FCompleto = false;
};

struct Resultado {
    QString Retorno;
    QString Erro;
};

// Posts on a real worker while this thread's event loop keeps the servers of the test going.
Resultado Postar(const QString& _AUrl, const QString& _APath)
{
    TThreadHttpPost worker;
    worker.SetMetodo(std::make_shared<std::function<QString()>>([=] { return TnParvilonUtils::SendPostData(_AUrl, _APath); }));
    bool fim = false;
    worker.OnTerminate = [&](TThreadHttpPost&) { fim = true; };
    worker.Start();
    if (!QTest::qWaitFor([&] { return fim; }, 30000))
        qFatal("the post did not end");
    return {worker.Retorno(), worker.Erro()};
}

QByteArray Conteudo()
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7 % 256));
    bytes.append("\r\n--not-a-boundary\r\n");
    return bytes;
}

} // namespace

class PostTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

    QString CriarArquivo(const QString& _ANome, const QByteArray& _ABytes)
    {
        const QString path = FDir.filePath(_ANome);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(_ABytes) != _ABytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        qunsetenv("CURL_CA_BUNDLE");
        qunsetenv("SSL_CERT_FILE");
        QVERIFY(FDir.isValid());
    }

    void exactRequest()
    {
        RawServer servidor("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        const QByteArray bytes = Conteudo();
        const Resultado r = Postar(servidor.Url(), CriarArquivo(QStringLiteral("ção.bin"), bytes));
        QCOMPARE(r.Erro, QString());
        QCOMPARE(r.Retorno, QStringLiteral("ok"));
        QVERIFY(servidor.Completo());

        const QByteArray pedido = servidor.Pedido();
        const qsizetype fimCabecalho = pedido.indexOf("\r\n\r\n");
        const QList<QByteArray> cabecalhos = pedido.left(fimCabecalho).split('\n');
        QCOMPARE(cabecalhos.first().trimmed(), QByteArray("POST /arquivo/upload HTTP/1.1"));
        QByteArray boundary;
        for (const QByteArray& c : cabecalhos) {
            QVERIFY2(!c.toLower().startsWith("expect:"), c.constData());
            QVERIFY2(!c.toLower().startsWith("transfer-encoding:"), c.constData());
            if (c.toLower().startsWith("content-type:")) {
                const QByteArray valor = c.mid(13).trimmed();
                QVERIFY2(valor.startsWith("multipart/form-data; boundary="), valor.constData());
                boundary = valor.mid(30);
            }
        }
        QVERIFY(!boundary.isEmpty());
        const QByteArray esperado = "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"File1\"; filename=\"\xC3\xA7\xC3\xA3o.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(pedido.mid(fimCabecalho + 4), esperado);
    }

    void uploadToService_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("filename");
        QTest::newRow("plain name") << QStringLiteral("dados.bin") << QByteArray("dados.bin");
        QTest::newRow("non-ASCII name as raw UTF-8") << QStringLiteral("ção.txt") << QByteArray("\xC3\xA7\xC3\xA3o.txt");
        // libcurl writes a double quote percent-encoded, the rule HTML forms follow.
        QTest::newRow("double quote percent-encoded") << QStringLiteral("a\"b.txt") << QByteArray("a%22b.txt");
    }
    void uploadToService()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, filename);
        DevServer servidor;
        const QByteArray bytes = Conteudo();
        const Resultado r = Postar(servidor.UploadUrl(), CriarArquivo(name, bytes));
        QCOMPARE(r.Erro, QString());
        const QStringList uploads = servidor.Events(QStringLiteral("upload "));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first(), QStringLiteral("upload File1 filename=\"%1\" size=%2 content-type=\"application/octet-stream\" transfer-encoding=none")
                                      .arg(QString::fromUtf8(filename)).arg(bytes.size()));
        // The stored file comes back byte for byte from the address the answer gives.
        const QString script = TnAnexos::LerRetornoUpload(r.Retorno, r.Erro, QString()).ScriptUploadFile;
        const QString url = script.section(QStringLiteral("\", \""), 1).chopped(2);
        QVERIFY2(url.startsWith(servidor.Url()), qPrintable(script));
        QCOMPARE(servidor.Get(url.mid(servidor.Url().size())), bytes);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error status: the status line") << QStringLiteral("500") << QStringLiteral("HTTP/1.1 500 Internal Server Error");
        QTest::newRow("dropped connection") << QStringLiteral("drop") << QString();
    }
    void failures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        DevServer servidor;
        servidor.SetUpload(mode);
        const Resultado r = Postar(servidor.UploadUrl(), CriarArquivo(QStringLiteral("f.txt"), "abc"));
        QCOMPARE(r.Retorno, QString());
        QVERIFY(!r.Erro.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(r.Erro, expected);
        QVERIFY(servidor.Events(QStringLiteral("upload-answer ok")).isEmpty());
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << QStringLiteral("missing.txt");
        QTest::newRow("a folder") << QString();
    }
    void unreadableFile()
    {
        QFETCH(QString, path);
        DevServer servidor;
        const Resultado r = Postar(servidor.UploadUrl(), path.isEmpty() ? FDir.path() : FDir.filePath(path));
        QVERIFY(!r.Erro.isEmpty());
        QVERIFY(servidor.Events(QStringLiteral("request POST")).isEmpty());
    }

    void noService()
    {
        quint16 porta;
        {
            QTcpServer livre;
            livre.listen(QHostAddress::LocalHost, 0);
            porta = livre.serverPort();
        }
        const Resultado r = Postar(QStringLiteral("http://127.0.0.1:%1/arquivo/upload").arg(porta),
                                   CriarArquivo(QStringLiteral("n.txt"), "x"));
        QVERIFY(!r.Erro.isEmpty());
    }

    void https()
    {
        DevServer servidor(true);
        const QString arquivo = CriarArquivo(QStringLiteral("tls.txt"), "seguro");
        const Resultado recusado = Postar(servidor.UploadUrl(), arquivo);
        QVERIFY(!recusado.Erro.isEmpty());
        QVERIFY(servidor.Events(QStringLiteral("upload ")).isEmpty());

        // The standard variable of the curl tool names the one CA this test trusts.
        qputenv("CURL_CA_BUNDLE", servidor.Certificado().toLocal8Bit());
        const Resultado aceito = Postar(servidor.UploadUrl(), arquivo);
        qunsetenv("CURL_CA_BUNDLE");
        QCOMPARE(aceito.Erro, QString());
        QCOMPARE(servidor.Events(QStringLiteral("upload-answer ok")).size(), 1);
    }

    void destroyingAStalledWorkerEndsIt()
    {
        DevServer servidor;
        servidor.SetUpload(QStringLiteral("stall"));
        const QString url = servidor.UploadUrl();
        const QString arquivo = CriarArquivo(QStringLiteral("s.txt"), "s");
        bool terminou = false;
        {
            TThreadHttpPost worker;
            worker.SetMetodo(std::make_shared<std::function<QString()>>([=] { return TnParvilonUtils::SendPostData(url, arquivo); }));
            worker.OnTerminate = [&](TThreadHttpPost&) { terminou = true; };
            worker.Start();
            QVERIFY(servidor.AguardarEvento(QStringLiteral("upload-answer stall")));
            QVERIFY(!worker.Terminated());
        }
        QCoreApplication::processEvents();
        QVERIFY(!terminou);
    }
};

QTEST_GUILESS_MAIN(PostTest)
#include "post_test.moc"
