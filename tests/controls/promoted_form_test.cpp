// Both controls promoted in a Designer layout, built by uic as the chat window's layout is.

#include "ui_promoted_form.h"

#include <QtTest>

class PromotedFormTest : public QObject {
    Q_OBJECT

private slots:
    void storedPropertiesWinOverTheDefaults();
    void boxPassesTheFocusInTheLayout();
};

void PromotedFormTest::storedPropertiesWinOverTheDefaults()
{
    QWidget form;
    Ui::PromotedForm ui;
    ui.setupUi(&form);
    QCOMPARE(ui.roundPanel->Radius(), 8);
    QCOMPARE(ui.roundPanel->BorderColor(), QColor(0, 0, 255));
    QCOMPARE(ui.roundPanel->Color(), QColor(255, 255, 255));
    QCOMPARE(ui.roundPanel->Caption(), QString("Parvilon"));
    QCOMPARE(ui.plainPanel->Radius(), 0);
    QVERIFY(!ui.plainPanel->BorderColor().isValid());

    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    const QImage image = ui.roundPanel->grab().toImage();
    const QColor parentColour = ui.boxContent->palette().color(ui.boxContent->backgroundRole());
    QCOMPARE(image.pixelColor(0, 0), parentColour);
    QCOMPARE(image.pixelColor(image.width() / 2, 0), QColor(0, 0, 255));
}

void PromotedFormTest::boxPassesTheFocusInTheLayout()
{
    QWidget form;
    Ui::PromotedForm ui;
    ui.setupUi(&form);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, 30000));
    ui.before->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(ui.before->hasFocus(), 30000);
    QTest::keyClick(ui.before, Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(ui.inside->hasFocus(), 30000);
    QTest::keyClick(ui.inside, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(ui.before->hasFocus(), 30000);
}

QTEST_MAIN(PromotedFormTest)
#include "promoted_form_test.moc"
