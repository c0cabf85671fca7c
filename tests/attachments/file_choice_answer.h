#pragma once

// The test's answer to the next file dialog, given as a user would.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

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
