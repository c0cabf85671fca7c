// The chat window's one-at-a-time order of notifications and upload completions.

#include "nFilaNotificacoes_U.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <stdexcept>

class NotificationQueueTest : public QObject {
    Q_OBJECT

private slots:
    void oneAtATimeInArrivalOrder();
    void anyExceptionLeavesTheQueueWorking_data();
    void anyExceptionLeavesTheQueueWorking();
    void closedQueueDropsWaitingAndLaterActions();
};

void NotificationQueueTest::oneAtATimeInArrivalOrder()
{
    QObject context;
    TnFilaNotificacoes queue(&context);
    QStringList done;
    queue.Enfileirar([&] {
        done << QStringLiteral("primeira início");
        queue.Enfileirar([&] { done << QStringLiteral("segunda"); });
        // A modal dialog's loop: what arrives meanwhile must wait for this action to end.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        done << QStringLiteral("primeira fim");
    });
    QTRY_COMPARE_WITH_TIMEOUT(done, (QStringList{"primeira início", "primeira fim", "segunda"}), 30000);
}

void NotificationQueueTest::anyExceptionLeavesTheQueueWorking_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a standard exception") << 0;
    QTest::newRow("an int") << 1;
    QTest::newRow("a class of no hierarchy") << 2;
}

void NotificationQueueTest::anyExceptionLeavesTheQueueWorking()
{
    QFETCH(int, kind);
    struct Unknown { };
    QObject context;
    TnFilaNotificacoes queue(&context);
    QStringList done;
    queue.Enfileirar([kind] {
        if (kind == 0)
            throw std::runtime_error("falhou");
        if (kind == 1)
            throw 42;
        throw Unknown{};
    });
    queue.Enfileirar([&] { done << QStringLiteral("seguinte"); });
    QTRY_COMPARE_WITH_TIMEOUT(done, QStringList{"seguinte"}, 30000);
    // A later run starts too: the running mark went back.
    queue.Enfileirar([&] { done << QStringLiteral("depois"); });
    QTRY_COMPARE_WITH_TIMEOUT(done, (QStringList{"seguinte", "depois"}), 30000);
}

void NotificationQueueTest::closedQueueDropsWaitingAndLaterActions()
{
    QObject context;
    TnFilaNotificacoes queue(&context);
    QStringList done;
    queue.Enfileirar([&] {
        queue.Encerrar();
        done << QStringLiteral("fechando");
    });
    queue.Enfileirar([&] { done << QStringLiteral("esperava"); });
    QTRY_COMPARE_WITH_TIMEOUT(done, QStringList{"fechando"}, 30000);
    QVERIFY(queue.Encerrada());
    queue.Enfileirar([&] { done << QStringLiteral("tarde"); });
    bool marked = false;
    // Queued after what the closed queue would have run.
    QMetaObject::invokeMethod(
        &context, [&] { marked = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marked, 30000);
    QCOMPARE(done, QStringList{"fechando"});
}

QTEST_GUILESS_MAIN(NotificationQueueTest)
#include "notification_queue_test.moc"
