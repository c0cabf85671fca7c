// Boxes that show outside text: the text is cut past 2,000 characters, and the box, shown for
// real, stays within the screen with its buttons on it, whatever the text's shape.

#include "nCaixaTextoExterno_U.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTest>

class CaixaTextoExternoTest : public QObject {
    Q_OBJECT

private slots:
    void textIsBoundAndTheBoxFitsTheScreen_data();
    void textIsBoundAndTheBoxFitsTheScreen();
    void titleIsBound();
};

void CaixaTextoExternoTest::textIsBoundAndTheBoxFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("kept"); // characters kept before the "…"; -1: the text whole

    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("short text stays whole") << QStringLiteral("Deseja sair?") << qsizetype(-1);
    QTest::newRow("2,000 characters stay whole") << QString(2000, u'x') << qsizetype(-1);
    QTest::newRow("2,001 characters are cut") << QString(2001, u'x') << qsizetype(2000);
    QTest::newRow("1 MiB of words") << QStringLiteral("palavra ").repeated(131072) << qsizetype(2000);
    QTest::newRow("1 MiB without a blank") << QString(1 << 20, u'x') << qsizetype(2000);
    QTest::newRow("a character of two code units is never halved")
        << QString(1999, u'x') + emoji + QString(100, u'y') << qsizetype(1999);
    // Short lines: 2,000 characters would make a box thousands of pixels high.
    QTest::newRow("1 MiB of line breaks") << QStringLiteral("a\n").repeated(1 << 19) << qsizetype(0);
    QTest::newRow("1,000 lines within 2,000 characters") << QStringLiteral("a\n").repeated(1000) << qsizetype(0);
}

void CaixaTextoExternoTest::textIsBoundAndTheBoxFitsTheScreen()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, kept);

    auto box =
        CriarCaixaTextoExterno(QMessageBox::Warning, QStringLiteral("Aviso"), text, QMessageBox::Yes | QMessageBox::No);
    const QString shown = box->text();
    if (kept < 0) {
        QCOMPARE(shown, text);
    } else {
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        const QString head = shown.chopped(1);
        QVERIFY(text.startsWith(head));
        if (kept > 0)
            QCOMPARE(head.size(), kept);
        else
            QVERIFY2(head.size() < 2000 && head.size() > 10, qPrintable(QString::number(head.size())));
    }
    QCOMPARE(box->textFormat(), Qt::PlainText);

    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect available = box->screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().height() <= available.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(box->frameGeometry().height()).arg(available.height())));
    box->move(available.topLeft());
    for (QAbstractButton* button : box->buttons()) {
        const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(available.contains(where), qPrintable(button->text()));
    }
}

void CaixaTextoExternoTest::titleIsBound()
{
    auto box = CriarCaixaTextoExterno(QMessageBox::NoIcon, QString(5000, u't'), QStringLiteral("ok"));
    QCOMPARE(box->windowTitle(), QString(2000, u't') + QStringLiteral("…"));
}

QTEST_MAIN(CaixaTextoExternoTest)
#include "nCaixaTextoExterno_test.moc"
