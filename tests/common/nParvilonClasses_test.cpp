// The text a caught error shows, whatever its type.

#include "nParvilonClasses_U.h"

#include <QTest>

#include <functional>
#include <stdexcept>

class TestParvilonClasses : public QObject {
    Q_OBJECT

private slots:
    void mensagemDaExcecao_data();
    void mensagemDaExcecao();
};

void TestParvilonClasses::mensagemDaExcecao_data()
{
    QTest::addColumn<std::function<void()>>("lancar");
    QTest::addColumn<QString>("expected");

    const QString accented = QStringLiteral("Não foi possível gravar \"relatório\"");
    QTest::newRow("the system's error keeps its own text, accents included")
        << std::function<void()>([accented] { throw EParvilonError(accented); }) << accented;
    // An unpaired surrogate survives only in the error's own text, not in its what().
    const QString loneSurrogate = QStringLiteral("antes ") + QChar(0xD800) + QStringLiteral(" depois");
    QTest::newRow("the system's error is not read back from its narrow text")
        << std::function<void()>([loneSurrogate] { throw EParvilonError(loneSurrogate); }) << loneSurrogate;
    QTest::newRow("a library's error gives its text")
        << std::function<void()>([] { throw std::runtime_error("out of range"); }) << QStringLiteral("out of range");
    QTest::newRow("a library's text in the local encoding")
        << std::function<void()>([] { throw std::runtime_error(QStringLiteral("sessão").toLocal8Bit().toStdString()); })
        << QStringLiteral("sessão");
}

void TestParvilonClasses::mensagemDaExcecao()
{
    QFETCH(std::function<void()>, lancar);
    QFETCH(QString, expected);

    QString message;
    try {
        lancar();
        QFAIL("nothing was thrown");
    } catch (const std::exception& e) {
        message = TnParvilonUtils::MensagemDaExcecao(e);
    }
    QCOMPARE(message, expected);
}

QTEST_GUILESS_MAIN(TestParvilonClasses)
#include "nParvilonClasses_test.moc"
