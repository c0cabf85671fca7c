// The focus-tracking scroll box: it passes the focus on with Tab and Shift+Tab.

#include "nScrollBox_U.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with an edit before the box, the box (holding a label and two edits, or only a
// label), and an edit after it.
struct FocusForm {
    QWidget window;
    QLineEdit* before;
    TnScrollBox* box;
    QLineEdit* inner1 = nullptr;
    QLineEdit* inner2 = nullptr;
    QLineEdit* after;

    explicit FocusForm(bool withEdits)
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("before");
        layout->addWidget(before);
        box = new TnScrollBox(&window);
        box->setObjectName("box");
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->addWidget(new QLabel("Rótulo", content));
        if (withEdits) {
            inner1 = new QLineEdit(content);
            inner1->setObjectName("inner1");
            inner2 = new QLineEdit(content);
            inner2->setObjectName("inner2");
            contentLayout->addWidget(inner1);
            contentLayout->addWidget(inner2);
        }
        box->setWidget(content);
        box->setWidgetResizable(true);
        layout->addWidget(box);
        after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(after);
    }

    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window, 30000);
    }

    QWidget* named(const QString& name) { return window.findChild<QWidget*>(name); }
};

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("(none)");
}

} // namespace

class ScrollBoxTest : public QObject {
    Q_OBJECT

private slots:
    void tabKeysPassTheFocusOn_data();
    void tabKeysPassTheFocusOn();
    void focusingTheBoxDirectlyPassesItOn();
    void boxAloneOnItsFormKeepsTheFocus();
    void boxOnNoFormKeepsTheFocus();
    void firstFocusableChildSkipsLabels_data();
    void firstFocusableChildSkipsLabels();
    void boxesThatAreEachOthersOnlyTabStopsStopAfterOneRound_data();
    void boxesThatAreEachOthersOnlyTabStopsStopAfterOneRound();
};

void ScrollBoxTest::tabKeysPassTheFocusOn_data()
{
    QTest::addColumn<bool>("withEdits");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Tab onto the box lands on its first edit") << true << "before" << int(Qt::Key_Tab) << "inner1";
    QTest::newRow("Shift+Tab from its first edit skips the box backwards")
        << true << "inner1" << int(Qt::Key_Backtab) << "before";
    QTest::newRow("Tab onto a box without tab stops lands after it")
        << false << "before" << int(Qt::Key_Tab) << "after";
    QTest::newRow("Shift+Tab onto a box without tab stops lands before it")
        << false << "after" << int(Qt::Key_Backtab) << "before";
}

void ScrollBoxTest::tabKeysPassTheFocusOn()
{
    QFETCH(bool, withEdits);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, expected);

    FocusForm form(withEdits);
    QVERIFY(form.showActive());
    QWidget* from = form.named(start);
    from->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), start, 30000);
    QTest::keyClick(from, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), expected, 30000);
}

void ScrollBoxTest::focusingTheBoxDirectlyPassesItOn()
{
    FocusForm form(true);
    QVERIFY(form.showActive());
    form.box->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), QString("inner1"), 30000);
}

void ScrollBoxTest::boxAloneOnItsFormKeepsTheFocus()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new TnScrollBox(&window);
    box->setObjectName("box");
    box->setWidget(new QLabel("só um rótulo"));
    layout->addWidget(box);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, 30000));
    box->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), QString("box"), 30000);
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(focusName(), QString("box"));
}

void ScrollBoxTest::boxOnNoFormKeepsTheFocus()
{
    TnScrollBox box;
    box.setObjectName("box");
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* edit = new QLineEdit(content);
    edit->setObjectName("edit");
    layout->addWidget(edit);
    box.setWidget(content);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box, 30000));
    box.setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), QString("box"), 30000);
}

void ScrollBoxTest::firstFocusableChildSkipsLabels_data()
{
    QTest::addColumn<bool>("withEdits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("label first: the first edit gets the focus") << true << "inner1";
    QTest::newRow("only a label: the focus stays where it was") << false << "after";
}

void ScrollBoxTest::firstFocusableChildSkipsLabels()
{
    QFETCH(bool, withEdits);
    QFETCH(QString, expected);

    FocusForm form(withEdits);
    QVERIFY(form.showActive());
    form.after->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), QString("after"), 30000);
    form.box->SetarFocoPrimeiroControl();
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), expected, 30000);
}

void ScrollBoxTest::boxesThatAreEachOthersOnlyTabStopsStopAfterOneRound_data()
{
    QTest::addColumn<int>("reason");

    QTest::newRow("Tab") << int(Qt::TabFocusReason);
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason);
}

void ScrollBoxTest::boxesThatAreEachOthersOnlyTabStopsStopAfterOneRound()
{
    QFETCH(int, reason);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (const char* name : {"box1", "box2"}) {
        auto* box = new TnScrollBox(&window);
        box->setObjectName(name);
        box->setWidget(new QLabel("só um rótulo"));
        layout->addWidget(box);
    }
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, 30000));
    auto* first = window.findChild<TnScrollBox*>("box1");
    first->setFocus(Qt::FocusReason(reason));
    // The focus went to the other box and came back: the round ends where it began.
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), QString("box1"), 30000);
    QTest::keyClick(first, reason == Qt::BacktabFocusReason ? Qt::Key_Backtab : Qt::Key_Tab,
                    reason == Qt::BacktabFocusReason ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(focusName(), QString("box2"), 30000);
}

QTEST_MAIN(ScrollBoxTest)
#include "scrollbox_test.moc"
