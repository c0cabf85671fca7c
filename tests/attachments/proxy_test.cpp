// The upload's way out: the proxy Qt resolves from the environment for the same address, HTTPS
// through CONNECT, no_proxy, and a post cancelled while its host name is still being looked up.
// Runs where only loopback exists, so no name can be looked up outside this machine.

#include "test_proxy.h"
#include "devserver_fixture.h"
#include "nAnexos_U.h"
#include "post_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <thread>

using test_support::DevServer;

class ProxyTest : public PostTestCase {
    Q_OBJECT

private slots:
    // The upload takes the proxy Qt resolves from the environment for its address.
    void proxy_data()
    {
        QTest::addColumn<QString>("variables");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("proxyLine");
        QTest::newRow("a name only the proxy knows") << "http_proxy" << false << "parvilon.test"
                                                     << "POST http://parvilon.test:%1/arquivo/upload";
        QTest::newRow("HTTPS through CONNECT") << "https_proxy" << true << "localhost"
                                               << "CONNECT localhost:%1";
        QTest::newRow("no_proxy keeps the direct way") << "http_proxy no_proxy" << false << "127.0.0.1" << QString();
        QTest::newRow("no proxy configured: direct") << "" << false << "127.0.0.1" << QString();
    }
    void proxy()
    {
        QFETCH(QString, variables);
        QFETCH(bool, https);
        QFETCH(QString, host);
        QFETCH(QString, proxyLine);
        test_support::TestProxy proxy({QStringLiteral("parvilon.test")});
        DevServer server;
        QStringList switches{QStringLiteral("--name"), QStringLiteral("parvilon.test")};
        if (https)
            switches << QStringLiteral("--https");
        QVERIFY(server.Start(switches));
        const QString port = server.Url().section(u':', -1);
        for (const QString& v : variables.split(u' ', Qt::SkipEmptyParts))
            qputenv(qPrintable(v), v == QStringLiteral("no_proxy") ? QByteArray("127.0.0.1") : proxy.Url().toUtf8());
        if (https)
            qputenv("CURL_CA_BUNDLE", server.Certificate().toLocal8Bit());
        const QString base =
            QStringLiteral("%1://%2:%3").arg(https ? QStringLiteral("https") : QStringLiteral("http"), host, port);
        const PostResult r =
            PostOnWorker(base + QStringLiteral("/arquivo/upload"), MakeFile(QStringLiteral("p.txt"), "proxy"));
        for (const char* v : {"http_proxy", "https_proxy", "no_proxy", "CURL_CA_BUNDLE"})
            qunsetenv(v);

        QCOMPARE(r.Erro, QString());
        QCOMPARE(server.EventsStarting(QStringLiteral("upload-answer ok")).size(), 1);
        QCOMPARE(proxy.Requests(), proxyLine.isEmpty() ? QStringList() : QStringList{proxyLine.arg(port)});
        // The service names the stored file by the address it was asked at.
        QVERIFY2(TnAnexos::LerRetornoUpload(r.Retorno, r.Erro, QString())
                     .ScriptUploadFile.contains(base + QStringLiteral("/files/")),
                 qPrintable(r.Retorno));
    }

    void cancelWhileTheNameIsLookedUp()
    {
        // The name server of this network hears the question and never answers.
        QUdpSocket servidorDeNomes;
        QVERIFY(servidorDeNomes.bind(QHostAddress::LocalHost, 53));
        const QString postedFile = MakeFile(QStringLiteral("n.txt"), "nome");
        auto worker = std::make_unique<TThreadHttpPost>();
        worker->SetMetodo(std::make_shared<std::function<QString()>>([postedFile] {
            return TnParvilonUtils::SendPostData(QStringLiteral("http://lento.parvilon.test/arquivo/upload"),
                                                 postedFile);
        }));
        bool finished = false;
        worker->OnTerminate = [&](TThreadHttpPost&) { finished = true; };
        worker->Start();
        QTRY_VERIFY_WITH_TIMEOUT(servidorDeNomes.hasPendingDatagrams(), 20000);

        // Destroying the worker, as closing the window does, ends the post without waiting for
        // the lookup, which would take minutes.
        std::atomic<bool> destruido{false};
        std::thread destroy([&] {
            worker.reset();
            destruido = true;
        });
        // No events are handled meanwhile: the window destroys its workers on the GUI thread, so a
        // completion queued by the ending post can never run while its worker is destroyed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!destruido.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool inTime = destruido.load();
        if (!inTime) {
            destroy.detach();
            QFAIL("destroying the worker waited for the name lookup");
        }
        destroy.join();
        QCoreApplication::processEvents();
        QVERIFY(!finished);
    }
};

QTEST_GUILESS_MAIN(ProxyTest)
#include "proxy_test.moc"
