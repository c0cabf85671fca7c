// The message dialog and the window placement of the desktop helpers.

#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using Btn = TnParvilonUtils::TMsgDlgBtn;
using Buttons = TnParvilonUtils::TMsgDlgButtons;

Q_DECLARE_METATYPE(TnParvilonUtils::TMsgDlgButtons)

namespace {

// What the test saw of the dialog while it was open.
struct DialogSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels; // in the order the dialog created its buttons
    QString defaultLabel;
    bool seen = false;
};

// Waits for the modal dialog, records it and lets `answer` act on it, like a person would.
void answerDialogWhenShown(DialogSeen& seen, std::function<void(QMessageBox*)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (box->buttonRole(b) != QMessageBox::InvalidRole)
                seen.labels << b->text();
        if (box->defaultButton() != nullptr)
            seen.defaultLabel = box->defaultButton()->text();
        answer(box);
    });
    poll->start(10);
}

// The toolkit's own label of a standard button.
QString standardLabel(QMessageBox::StandardButton button)
{
    QMessageBox box;
    return box.addButton(button)->text();
}

void clickLabel(QMessageBox* box, const QString& label)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == label) {
            b->click();
            return;
        }
    box->done(-1); // leave the dialog so that the comparisons report the fault
}

} // namespace

class DesktopHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void labelsGoByStandardOrder_data();
    void labelsGoByStandardOrder();
    void keysTakeTheStandardButtons_data();
    void keysTakeTheStandardButtons();
    void titleTextAndKind_data();
    void titleTextAndKind();
    void placementUsesFirstScreenAsIfAtOrigin_data();
    void placementUsesFirstScreenAsIfAtOrigin();
};

void DesktopHelpersTest::labelsGoByStandardOrder_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expectedLabels");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expectedResult");

    const QStringList yesNo{"Sim", "Não"};
    QTest::newRow("Yes and No labelled, Sim chosen gives Yes")
        << Buttons{TnParvilonUtils::mbYes, TnParvilonUtils::mbNo} << yesNo << yesNo << "Sim" << 6;
    QTest::newRow("Yes and No labelled, the second label chosen gives No")
        << Buttons{TnParvilonUtils::mbYes, TnParvilonUtils::mbNo} << yesNo << yesNo << "Não" << 7;
    QTest::newRow("the set's own order does not matter, Yes comes first")
        << Buttons{TnParvilonUtils::mbNo, TnParvilonUtils::mbYes} << QStringList{"primeiro", "segundo"}
        << QStringList{"primeiro", "segundo"} << "segundo" << 7;
    QTest::newRow("OK alone gives 1") << Buttons{TnParvilonUtils::mbOK} << QStringList{"OK"} << QStringList{"OK"}
                                      << "OK" << 1;
    QTest::newRow("surplus labels are ignored")
        << Buttons{TnParvilonUtils::mbOK} << QStringList{"Certo", "Sobra"} << QStringList{"Certo"} << "Certo" << 1;
    QTest::newRow("buttons beyond the labels keep their standard labels, Cancel gives 2")
        << Buttons{TnParvilonUtils::mbCancel, TnParvilonUtils::mbOK, TnParvilonUtils::mbYes} << QStringList{"Sim"}
        << QStringList{"Sim", standardLabel(QMessageBox::Ok), standardLabel(QMessageBox::Cancel)}
        << standardLabel(QMessageBox::Cancel) << 2;
    QTest::newRow("Abort, Retry and Ignore in order, Ignore gives 5")
        << Buttons{TnParvilonUtils::mbIgnore, TnParvilonUtils::mbRetry, TnParvilonUtils::mbAbort}
        << QStringList{"a", "r", "i"} << QStringList{"a", "r", "i"} << "i" << 5;
    QTest::newRow("All, No to all and Yes to all are three buttons")
        << Buttons{TnParvilonUtils::mbYesToAll, TnParvilonUtils::mbAll, TnParvilonUtils::mbNoToAll}
        << QStringList{"todos", "nenhum", "sim todos"} << QStringList{"todos", "nenhum", "sim todos"} << "todos" << 12;
    QTest::newRow("no labels at all: standard labels, Close gives 8")
        << Buttons{TnParvilonUtils::mbClose} << QStringList{} << QStringList{standardLabel(QMessageBox::Close)}
        << standardLabel(QMessageBox::Close) << 8;
}

void DesktopHelpersTest::labelsGoByStandardOrder()
{
    QFETCH(Buttons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expectedLabels);
    QFETCH(QString, press);
    QFETCH(int, expectedResult);

    DialogSeen seen;
    answerDialogWhenShown(seen, [press](QMessageBox* box) { clickLabel(box, press); });
    const int result =
        TnParvilonUtils::MyMessageDlg("mensagem", TnParvilonUtils::mtCustom, buttons, captions, "título");
    QVERIFY(seen.seen);
    QCOMPARE(seen.labels, expectedLabels);
    QCOMPARE(result, expectedResult);
}

void DesktopHelpersTest::keysTakeTheStandardButtons_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedResult");

    const Buttons yesNo{TnParvilonUtils::mbYes, TnParvilonUtils::mbNo};
    QTest::newRow("Return on Yes and No takes Yes") << yesNo << int(Qt::Key_Return) << 6;
    QTest::newRow("Escape on Yes and No takes No") << yesNo << int(Qt::Key_Escape) << 7;
    const Buttons okCancel{TnParvilonUtils::mbOK, TnParvilonUtils::mbCancel};
    QTest::newRow("Return on OK and Cancel takes OK") << okCancel << int(Qt::Key_Return) << 1;
    QTest::newRow("Escape on OK and Cancel takes Cancel") << okCancel << int(Qt::Key_Escape) << 2;
    QTest::newRow("Escape on OK alone takes OK") << Buttons{TnParvilonUtils::mbOK} << int(Qt::Key_Escape) << 1;
}

void DesktopHelpersTest::keysTakeTheStandardButtons()
{
    QFETCH(Buttons, buttons);
    QFETCH(int, key);
    QFETCH(int, expectedResult);

    DialogSeen seen;
    answerDialogWhenShown(seen, [key](QMessageBox* box) { QTest::keyClick(box, static_cast<Qt::Key>(key)); });
    const int result =
        TnParvilonUtils::MyMessageDlg("mensagem", TnParvilonUtils::mtConfirmation, buttons, {}, "título");
    QVERIFY(seen.seen);
    QCOMPARE(result, expectedResult);
}

void DesktopHelpersTest::titleTextAndKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expectedIcon");

    QTest::newRow("error") << int(TnParvilonUtils::mtError) << int(QMessageBox::Critical);
    QTest::newRow("warning") << int(TnParvilonUtils::mtWarning) << int(QMessageBox::Warning);
    QTest::newRow("information") << int(TnParvilonUtils::mtInformation) << int(QMessageBox::Information);
    QTest::newRow("confirmation") << int(TnParvilonUtils::mtConfirmation) << int(QMessageBox::Question);
    QTest::newRow("custom") << int(TnParvilonUtils::mtCustom) << int(QMessageBox::NoIcon);
}

void DesktopHelpersTest::titleTextAndKind()
{
    QFETCH(int, kind);
    QFETCH(int, expectedIcon);

    const QString text = "Não foi possível conectar ao Parvilon. Deseja abrir o endereço pelo seu navegador ? ";
    DialogSeen seen;
    answerDialogWhenShown(seen, [](QMessageBox* box) { clickLabel(box, "Não"); });
    TnParvilonUtils::MyMessageDlg(text, static_cast<TnParvilonUtils::TMsgDlgType>(kind),
                                  {TnParvilonUtils::mbYes, TnParvilonUtils::mbNo}, {"Sim", "Não"}, "Parvilon");
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QString("Parvilon"));
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), expectedIcon);
    QCOMPARE(seen.defaultLabel, QString("Sim"));
}

void DesktopHelpersTest::placementUsesFirstScreenAsIfAtOrigin_data()
{
    QTest::addColumn<QSize>("outerSize");
    QTest::addColumn<QPoint>("expectedPos");

    // The first screen listed is 1280 x 1024 at 1920,56, right of the one at the origin.
    QTest::newRow("chat window") << QSize(415, 450) << QPoint(1280 - 415, 1024 - 450 - 50);
    QTest::newRow("service page window") << QSize(420, 510) << QPoint(1280 - 420, 1024 - 510 - 50);
    QTest::newRow("wider than the screen goes left of the origin") << QSize(1300, 200) << QPoint(-20, 774);
}

void DesktopHelpersTest::placementUsesFirstScreenAsIfAtOrigin()
{
    QFETCH(QSize, outerSize);
    QFETCH(QPoint, expectedPos);

    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens.first()->geometry(), QRect(1920, 56, 1280, 1024));

    QWidget form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    const QSize frame = form.frameGeometry().size() - form.geometry().size();
    QVERIFY2(!frame.isEmpty(), "the window needs a frame to tell outer from inner size");
    form.resize(outerSize - frame);
    QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry().size(), outerSize, 30000);

    TnParvilonUtils::MoveFormToTopOfRightmostMonitor(&form);
    QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry().topLeft(), expectedPos, 30000);
}

QTEST_MAIN(DesktopHelpersTest)
#include "desktop_helpers_test.moc"
