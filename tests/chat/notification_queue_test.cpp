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
    QObject contexto;
    TnFilaNotificacoes fila(&contexto);
    QStringList feitas;
    fila.Enfileirar([&] {
        feitas << QStringLiteral("primeira início");
        fila.Enfileirar([&] { feitas << QStringLiteral("segunda"); });
        // A modal dialog's loop: what arrives meanwhile must wait for this action to end.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        feitas << QStringLiteral("primeira fim");
    });
    QTRY_COMPARE_WITH_TIMEOUT(feitas, (QStringList{"primeira início", "primeira fim", "segunda"}), 30000);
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
    QObject contexto;
    TnFilaNotificacoes fila(&contexto);
    QStringList feitas;
    fila.Enfileirar([kind] {
        if (kind == 0)
            throw std::runtime_error("falhou");
        if (kind == 1)
            throw 42;
        throw Unknown{};
    });
    fila.Enfileirar([&] { feitas << QStringLiteral("seguinte"); });
    QTRY_COMPARE_WITH_TIMEOUT(feitas, QStringList{"seguinte"}, 30000);
    // A later run starts too: the running mark went back.
    fila.Enfileirar([&] { feitas << QStringLiteral("depois"); });
    QTRY_COMPARE_WITH_TIMEOUT(feitas, (QStringList{"seguinte", "depois"}), 30000);
}

void NotificationQueueTest::closedQueueDropsWaitingAndLaterActions()
{
    QObject contexto;
    TnFilaNotificacoes fila(&contexto);
    QStringList feitas;
    fila.Enfileirar([&] {
        fila.Encerrar();
        feitas << QStringLiteral("fechando");
    });
    fila.Enfileirar([&] { feitas << QStringLiteral("esperava"); });
    QTRY_COMPARE_WITH_TIMEOUT(feitas, QStringList{"fechando"}, 30000);
    QVERIFY(fila.Encerrada());
    fila.Enfileirar([&] { feitas << QStringLiteral("tarde"); });
    bool marcador = false;
    // Queued after what the closed queue would have run.
    QMetaObject::invokeMethod(
        &contexto, [&] { marcador = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marcador, 30000);
    QCOMPARE(feitas, QStringList{"fechando"});
}

QTEST_GUILESS_MAIN(NotificationQueueTest)
#include "notification_queue_test.moc"
