// The upload worker: result and error, the completion on the GUI thread, and the race between
// an ended worker's pending completion and the next request that destroys it.

#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QTest>
#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

namespace {

TThreadHttpPost::TMetodo Method(std::function<QString()> AFunction)
{
    return std::make_shared<std::function<QString()>>(std::move(AFunction));
}

} // namespace

class WorkerTest : public QObject {
    Q_OBJECT

private slots:
    void outcome_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("retorno");
        QTest::addColumn<QString>("erro");
        QTest::newRow("returned text") << 0 << QStringLiteral("resposta") << QString();
        QTest::newRow("system error: its message") << 1 << QString() << QStringLiteral("falhou");
        QTest::newRow("standard exception: its message") << 2 << QString() << QStringLiteral("std falhou");
        QTest::newRow("error without message counts as success") << 3 << QString() << QString();
    }
    void outcome()
    {
        QFETCH(int, kind);
        QFETCH(QString, retorno);
        QFETCH(QString, erro);
        TThreadHttpPost worker;
        worker.SetMetodo(Method([kind]() -> QString {
            switch (kind) {
            case 1: throw EParvilonError(QStringLiteral("falhou"));
            case 2: throw std::runtime_error("std falhou");
            case 3: throw EParvilonError(QString());
            default: return QStringLiteral("resposta");
            }
        }));
        int pageCalls = 0;
        QThread* threadDoHandler = nullptr;
        TThreadHttpPost* received = nullptr;
        worker.OnTerminate = [&](TThreadHttpPost& w) {
            ++pageCalls;
            threadDoHandler = QThread::currentThread();
            received = &w;
        };
        worker.Start();
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls, 1, 30000);
        QCOMPARE(threadDoHandler, QThread::currentThread());
        QCOMPARE(received, &worker);
        QCOMPARE(worker.Retorno(), retorno);
        QCOMPARE(worker.Erro(), erro);
        QCoreApplication::processEvents();
        QCOMPARE(pageCalls, 1);
    }

    void uploadCallableMarksTerminatedHoweverItEnds()
    {
        // An address nobody serves: the post fails, and the mark must be set all the same.
        TThreadHttpPost worker;
        QThread* threadDaRaiz = nullptr;
        worker.SetMetodo(TnAnexos::MetodoUpload(
            [&] {
                threadDaRaiz = QThread::currentThread();
                return QStringLiteral("http://127.0.0.1:1");
            },
            QStringLiteral("/nonexistent/file"), worker));
        QVERIFY(!worker.Terminated());
        bool done = false;
        worker.OnTerminate = [&](TThreadHttpPost& w) { done = w.Terminated(); };
        worker.Start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QVERIFY(!worker.Erro().isEmpty());
        QVERIFY(threadDaRaiz && threadDaRaiz != QThread::currentThread());
    }

    // The next request finds the mark set while the completion is still queued and destroys the
    // worker at once: the completion runs first, once, with the worker that ended.
    void nextRequestDestroysAnEndedWorker()
    {
        for (int i = 0; i < 300; ++i) {
            int pageCalls = 0;
            QString seen;
            auto worker = std::make_unique<TThreadHttpPost>();
            TThreadHttpPost* w = worker.get();
            worker->SetMetodo(Method([w, i] {
                w->Terminate();
                return QString::number(i);
            }));
            worker->OnTerminate = [&](TThreadHttpPost& ended) {
                ++pageCalls;
                seen = ended.Retorno();
            };
            worker->Start();
            while (!worker->Terminated())
                QThread::yieldCurrentThread();
            worker->WaitFor();
            worker.reset();
            QCOMPARE(pageCalls, 1);
            QCOMPARE(seen, QString::number(i));
            QCoreApplication::processEvents();
            QCOMPARE(pageCalls, 1);
        }
    }

    // Destroyed without waiting (the window closing): the queued completion is dropped and never
    // touches the freed worker.
    void destroyedWorkerDropsItsCompletion()
    {
        int pageCalls = 0;
        for (int i = 0; i < 300; ++i) {
            auto worker = std::make_unique<TThreadHttpPost>();
            TThreadHttpPost* w = worker.get();
            worker->SetMetodo(Method([w] {
                w->Terminate();
                return QStringLiteral("x");
            }));
            worker->OnTerminate = [&](TThreadHttpPost&) { ++pageCalls; };
            worker->Start();
            if (i % 2)
                while (!worker->Terminated())
                    QThread::yieldCurrentThread();
            worker.reset();
        }
        QCoreApplication::processEvents();
        QCOMPARE(pageCalls, 0);
    }

    // The callable sees the request to give up while its worker is destroyed, and the completion
    // of the worker that gave up never runs.
    void destroyingARunningWorkerAsksItToGiveUp()
    {
        std::atomic<bool> comecou{false};
        std::atomic<bool> pedidoVisto{false};
        bool finished = false;
        auto worker = std::make_unique<TThreadHttpPost>();
        worker->SetMetodo(Method([&]() -> QString {
            comecou = true;
            QDeadlineTimer limite(20000);
            while (!TThreadHttpPost::CancelamentoPedido() && !limite.hasExpired())
                QThread::msleep(1);
            pedidoVisto = TThreadHttpPost::CancelamentoPedido();
            throw EParvilonError(QStringLiteral("cancelado"));
        }));
        worker->OnTerminate = [&](TThreadHttpPost&) { finished = true; };
        worker->Start();
        QTRY_VERIFY_WITH_TIMEOUT(comecou.load(), 30000);
        worker.reset();
        QVERIFY(pedidoVisto.load());
        QCoreApplication::processEvents();
        QVERIFY(!finished);
    }
};

QTEST_GUILESS_MAIN(WorkerTest)
#include "worker_test.moc"
