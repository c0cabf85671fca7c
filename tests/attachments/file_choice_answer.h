#pragma once

// The test's answer to the next file dialog, given as a user would.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

// How the test answers the next file dialog: a path typed in, or a cancel. The answer stops
// waiting when it is dropped.
struct FileChoiceAnswer {
    QString Title;
    QStringList Filters;
    QString DefaultSuffix;
    QWidget* Owner = nullptr;
    bool Seen = false;
    QTimer Timer;
};

inline std::unique_ptr<FileChoiceAnswer> AnswerFileChoice(const QString& path)
{
    auto answer = std::make_unique<FileChoiceAnswer>();
    FileChoiceAnswer* r = answer.get();
    QObject::connect(&r->Timer, &QTimer::timeout, [r, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        r->Timer.stop();
        r->Seen = true;
        r->Title = dialog->windowTitle();
        r->Filters = dialog->nameFilters();
        r->DefaultSuffix = dialog->defaultSuffix();
        r->Owner = dialog->parentWidget();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field and confirmed, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    r->Timer.start(10);
    return answer;
}

enum class ChoiceMode {
    List, // picked in the list, then the Open button
    DoubleClick, // double-clicked in the list
    DetailsReturn, // picked in the details view, then Return
    Typed // typed into the name field, then Return
};

// The test's hand on the next file dialog: it opens the folder, waits for the name's row and
// chooses it as a user would. A dialog it could not answer is cancelled when the time is up.
struct FileChoiceHand {
    QString Folder;
    QString Name; // as the row shows it
    QString TypedText; // what Typed types; the folder and name by default
    ChoiceMode Mode = ChoiceMode::List;
    int Rows = 1; // rows of that name to wait for: Qt reads its own in the background
    QStringList ShownRows; // the rows shown when the name's row was found
    bool FolderOpened = false;
    bool Clicked = false;
    QDeadlineTimer Deadline{60000};
    QTimer Timer;

    void Step()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (Deadline.hasExpired()) {
            Timer.stop();
            dialog->reject();
            return;
        }
        if (!FolderOpened) {
            FolderOpened = true;
            dialog->setDirectory(Folder);
            if (Mode == ChoiceMode::DetailsReturn)
                dialog->setViewMode(QFileDialog::Detail);
            dialog->activateWindow();
            return;
        }
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (Mode == ChoiceMode::Typed) {
            if (!dialog->isActiveWindow())
                return;
            Timer.stop();
            nameEdit->setFocus(Qt::OtherFocusReason);
            nameEdit->setText(TypedText.isEmpty() ? Folder + u'/' + Name : TypedText);
            QTest::keyClick(nameEdit, Qt::Key_Return);
            return;
        }
        QAbstractItemView* view = Mode == ChoiceMode::DetailsReturn
            ? static_cast<QAbstractItemView*>(dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
            : dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (Clicked) {
            // The Open button must be there for a mouse user.
            QPushButton* open =
                dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
            if (!open->isEnabled())
                return;
            Timer.stop();
            QTest::mouseClick(open, Qt::LeftButton);
            return;
        }
        // The added rows come after Qt's own: the last row of that name.
        const QAbstractItemModel* model = view->model();
        QModelIndex target;
        QStringList rows;
        for (int i = 0; i < model->rowCount(view->rootIndex()); ++i) {
            const QModelIndex row = model->index(i, 0, view->rootIndex());
            rows << row.data().toString();
            if (row.data().toString() == Name)
                target = row;
        }
        if (rows.count(Name) < Rows)
            return;
        view->scrollTo(target);
        const QRect area = view->visualRect(target);
        if (!area.isValid() || !view->viewport()->rect().contains(area.center()))
            return;
        ShownRows = rows;
        view->setFocus(Qt::MouseFocusReason); // where a real click puts it
        switch (Mode) {
        case ChoiceMode::List:
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            Clicked = true;
            break;
        case ChoiceMode::DoubleClick:
            Timer.stop();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, area.center());
            break;
        case ChoiceMode::DetailsReturn:
            Timer.stop();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            QTest::keyClick(view, Qt::Key_Return);
            break;
        case ChoiceMode::Typed: break;
        }
    }
};

inline std::unique_ptr<FileChoiceHand> ChooseInDialog(const QString& folder, const QString& name, ChoiceMode mode,
                                                      const QString& typedText = QString(), int rows = 1)
{
    auto hand = std::make_unique<FileChoiceHand>();
    hand->Folder = folder;
    hand->Name = name;
    hand->Mode = mode;
    hand->TypedText = typedText;
    hand->Rows = rows;
    FileChoiceHand* h = hand.get();
    QObject::connect(&h->Timer, &QTimer::timeout, [h] { h->Step(); });
    h->Timer.start(10);
    return hand;
}
