#pragma once

#include <QScrollArea>

#include <functional>

// A scroll box that does not keep the keyboard focus: when it receives the focus it passes it on
// to the next tab stop of its window (the previous one when Shift is held or Shift+Tab brought it).
// It also tells its owner about controls entered or left, through DoEnterControle and
// DoExitControle. In a Designer layout, promote a QScrollArea to TnScrollBox (header nScrollBox_U.h).
class TnScrollBox : public QScrollArea {
    Q_OBJECT

public:
    using TOnExitControle = std::function<void(TnScrollBox* Sender, QObject* Controle)>;

    explicit TnScrollBox(QWidget* parent = nullptr);

    TOnExitControle OnExitControle;
    TOnExitControle OnEnterControle;

    void DoExitControle(QObject* Controle);
    void DoEnterControle(QObject* Controle);

    // Focuses the first child, in child order, that can take the focus; a label or a picture is
    // skipped. Does nothing when no child qualifies.
    void SetarFocoPrimeiroControl();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QWidget* ProximoControle(bool AParaFrente) const;

    bool FPassandoFoco = false;
};
