#pragma once

// The test's answer to the next file dialog, given as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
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

// The test's hand on the next file dialog: it opens the folder, goes through the folders of
// Through (".." goes up, "^" up by Ctrl+Up, "<" back, "@" to the first folder by the places beside
// the list, "~name" only picks that row) and chooses the name's row,
// each as a user would in the mode. A dialog it could not answer is cancelled when the time is up.
struct FileChoiceHand {
    QString Folder;
    QString Name; // as the row shows it
    QString TypedText; // what Typed types at the end; the folder and name by default
    ChoiceMode Mode = ChoiceMode::List;
    QStringList Through; // folders entered on the way, as their rows show them
    int Rows = 1; // rows of that name to wait for: Qt reads its own in the background
    QStringList ShownRows; // the rows shown when the name's row was found
    std::function<bool()> Before; // what the last step waits for, asked again at every turn
    qsizetype Done = 0; // steps of Through done
    bool FolderOpened = false;
    bool Clicked = false;
    bool Finished = false;
    QPointer<QFileDialog> Dialog;
    QDeadlineTimer Deadline{60000};
    QTimer Timer;

    // The step is done: the next one waits for its own row, which the folder left does not have.
    void Next(bool last)
    {
        Clicked = false;
        if (last)
            Finished = true;
        else
            ++Done;
    }

    void Step()
    {
        // A message the dialog shows on the way is left for the test to see, until the time is up.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && Deadline.hasExpired()) {
            if (qobject_cast<QFileDialog*>(modal))
                Timer.stop();
            modal->reject();
            return;
        }
        // Done: it only waits for the dialog to close, or for the time to be up.
        if (Finished) {
            if (!Dialog || !Dialog->isVisible())
                Timer.stop();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible())
            return;
        Dialog = dialog;
        if (!FolderOpened) {
            FolderOpened = true;
            dialog->setDirectory(Folder);
            if (Through.contains(QStringLiteral("@")))
                dialog->setSidebarUrls({QUrl::fromLocalFile(Folder)});
            if (Mode == ChoiceMode::DetailsReturn)
                dialog->setViewMode(QFileDialog::Detail);
            dialog->activateWindow();
            return;
        }
        const bool last = Done == Through.size();
        if (last && Before && !Before())
            return;
        // "~name": the row only picked, its name left in the field.
        const bool pickOnly = !last && Through.at(Done).startsWith(u'~');
        const QString target = last ? Name : pickOnly ? Through.at(Done).mid(1) : Through.at(Done);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QAbstractItemView* view = Mode == ChoiceMode::DetailsReturn
            ? static_cast<QAbstractItemView*>(dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
            : dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (Mode == ChoiceMode::Typed) {
            if (!dialog->isActiveWindow())
                return;
            nameEdit->setFocus(Qt::OtherFocusReason);
            if (!last || !Through.isEmpty())
                nameEdit->setText(target);
            else
                nameEdit->setText(TypedText.isEmpty() ? Folder + u'/' + Name : TypedText);
            QTest::keyClick(nameEdit, Qt::Key_Return);
            Next(last);
            return;
        }
        // The keys go to the dialog's shortcuts only while it is the active window.
        const bool keys = Mode == ChoiceMode::DoubleClick || target == QLatin1String("^");
        if (keys && (target == QLatin1String("<") || target == QLatin1String("..") || target == QLatin1String("^"))) {
            if (!dialog->isActiveWindow())
                return;
            view->setFocus(Qt::OtherFocusReason);
            if (target == QLatin1String("<"))
                QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
            else
                QTest::keyClick(view, Qt::Key_Up, target == QLatin1String("^") ? Qt::ControlModifier : Qt::AltModifier);
            Next(last);
            return;
        }
        if (target == QLatin1String("<")) {
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("backButton")), Qt::LeftButton);
            Next(last);
            return;
        }
        if (target == QLatin1String("@")) {
            auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            const QRect area = places->visualRect(places->model()->index(0, 0));
            if (!area.isValid())
                return;
            QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, area.center());
            Next(last);
            return;
        }
        if (target == QLatin1String("..")) {
            if (Mode == ChoiceMode::DetailsReturn) {
                view->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(view, Qt::Key_Backspace);
            } else {
                QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("toParentButton")),
                                  Qt::LeftButton);
            }
            Next(last);
            return;
        }
        if (Clicked) {
            // The Open button must be there for a mouse user.
            QPushButton* open =
                dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
            if (!open->isEnabled())
                return;
            QTest::mouseClick(open, Qt::LeftButton);
            Next(last);
            return;
        }
        // The added rows come after Qt's own: the last row of that name.
        const QAbstractItemModel* model = view->model();
        QModelIndex found;
        QStringList rows;
        for (int i = 0; i < model->rowCount(view->rootIndex()); ++i) {
            const QModelIndex row = model->index(i, 0, view->rootIndex());
            rows << row.data().toString();
            if (row.data().toString() == target)
                found = row;
        }
        if (rows.count(target) < (last ? Rows : 1))
            return;
        view->scrollTo(found);
        const QRect area = view->visualRect(found);
        if (!area.isValid() || !view->viewport()->rect().contains(area.center()))
            return;
        if (last)
            ShownRows = rows;
        view->setFocus(Qt::MouseFocusReason); // where a real click puts it
        switch (Mode) {
        case ChoiceMode::List:
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            if (pickOnly)
                Next(last);
            else
                Clicked = true;
            break;
        case ChoiceMode::DoubleClick:
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, area.center());
            Next(last);
            break;
        case ChoiceMode::DetailsReturn:
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            QTest::keyClick(view, Qt::Key_Return);
            Next(last);
            break;
        case ChoiceMode::Typed: break;
        }
    }
};

inline std::unique_ptr<FileChoiceHand> ChooseInDialog(const QString& folder, const QString& name, ChoiceMode mode,
                                                      const QString& typedText = QString(), int rows = 1,
                                                      const QStringList& through = {})
{
    auto hand = std::make_unique<FileChoiceHand>();
    hand->Folder = folder;
    hand->Name = name;
    hand->Mode = mode;
    hand->TypedText = typedText;
    hand->Rows = rows;
    hand->Through = through;
    FileChoiceHand* h = hand.get();
    QObject::connect(&h->Timer, &QTimer::timeout, [h] { h->Step(); });
    h->Timer.start(10);
    return hand;
}
