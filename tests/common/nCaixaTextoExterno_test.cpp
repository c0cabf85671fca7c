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
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qsizetype>("mantidos"); // characters kept before the "…"; -1: the text whole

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
    QFETCH(QString, texto);
    QFETCH(qsizetype, mantidos);

    auto caixa = CriarCaixaTextoExterno(QMessageBox::Warning, QStringLiteral("Aviso"), texto,
                                        QMessageBox::Yes | QMessageBox::No);
    const QString mostrado = caixa->text();
    if (mantidos < 0) {
        QCOMPARE(mostrado, texto);
    } else {
        QVERIFY(mostrado.endsWith(QStringLiteral("…")));
        const QString inicio = mostrado.chopped(1);
        QVERIFY(texto.startsWith(inicio));
        if (mantidos > 0)
            QCOMPARE(inicio.size(), mantidos);
        else
            QVERIFY2(inicio.size() < 2000 && inicio.size() > 10, qPrintable(QString::number(inicio.size())));
    }
    QCOMPARE(caixa->textFormat(), Qt::PlainText);

    caixa->show();
    QVERIFY(QTest::qWaitForWindowExposed(caixa.get()));
    const QRect tela = caixa->screen()->availableGeometry();
    QVERIFY2(caixa->frameGeometry().height() <= tela.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(caixa->frameGeometry().height()).arg(tela.height())));
    caixa->move(tela.topLeft());
    for (QAbstractButton* botao : caixa->buttons()) {
        const QRect onde(botao->mapToGlobal(QPoint(0, 0)), botao->size());
        QVERIFY2(tela.contains(onde), qPrintable(botao->text()));
    }
}

void CaixaTextoExternoTest::titleIsBound()
{
    auto caixa = CriarCaixaTextoExterno(QMessageBox::NoIcon, QString(5000, u't'), QStringLiteral("ok"));
    QCOMPARE(caixa->windowTitle(), QString(2000, u't') + QStringLiteral("…"));
}

QTEST_MAIN(CaixaTextoExternoTest)
#include "nCaixaTextoExterno_test.moc"
