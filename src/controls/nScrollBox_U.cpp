#include "nScrollBox_U.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScopedValueRollback>

namespace {

bool takesTabFocus(const QWidget* widget, const QWidget* window)
{
    return widget->window() == window && widget->isVisibleTo(window) && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

} // namespace

TnScrollBox::TnScrollBox(QWidget* parent)
    : QScrollArea(parent)
{
}

void TnScrollBox::DoExitControle(QObject* Controle)
{
    if (OnExitControle)
        OnExitControle(this, Controle);
}

void TnScrollBox::DoEnterControle(QObject* Controle)
{
    if (OnEnterControle)
        OnEnterControle(this, Controle);
}

void TnScrollBox::SetarFocoPrimeiroControl()
{
    const QWidget* content = widget();
    if (!content)
        return;
    for (QObject* child : content->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow() && control->focusPolicy() != Qt::NoFocus && control->isEnabled()
            && control->isVisibleTo(this)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QWidget* TnScrollBox::ProximoControle(bool AParaFrente) const
{
    const QWidget* form = window();
    QWidget* candidate = AParaFrente ? nextInFocusChain() : previousInFocusChain();
    while (candidate && candidate != this) {
        if (takesTabFocus(candidate, form))
            return candidate;
        candidate = AParaFrente ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return nullptr;
}

void TnScrollBox::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    // A box that is a window of its own is on no form: it keeps the focus. So does a box the
    // focus comes back to while it is still passing it on: boxes that are each other's only tab
    // stops would hand it round for ever.
    if (isWindow() || FPassandoFoco)
        return;
    const bool shift = event->reason() == Qt::BacktabFocusReason
        || (event->reason() != Qt::TabFocusReason
            && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    QWidget* next = ProximoControle(!shift);
    if (next && QApplication::focusWidget() == this) {
        const QScopedValueRollback<bool> passando(FPassandoFoco, true);
        next->setFocus(shift ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
}
