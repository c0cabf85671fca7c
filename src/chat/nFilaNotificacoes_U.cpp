#include "nFilaNotificacoes_U.h"

#include <QMetaObject>
#include <QScopeGuard>

void TnFilaNotificacoes::Enfileirar(TAcao AAcao)
{
    if (FEncerrada)
        return;
    FAcoes.enqueue(std::move(AAcao));
    QMetaObject::invokeMethod(
        FContexto, [this] { Despachar(); }, Qt::QueuedConnection);
}

void TnFilaNotificacoes::Encerrar()
{
    FEncerrada = true;
    FAcoes.clear();
}

void TnFilaNotificacoes::Despachar()
{
    // An action that arrives inside an earlier one's modal loop waits here for the outer run.
    if (FDespachando)
        return;
    // The running mark goes back on every way out of a run.
    FDespachando = true;
    const auto marca = qScopeGuard([this] { FDespachando = false; });
    while (!FEncerrada && !FAcoes.isEmpty()) {
        const TAcao acao = FAcoes.dequeue();
        // The actions report their own errors; whatever still escapes one must not stop the
        // ones that follow, nor reach the event loop.
        try {
            acao();
        } catch (...) {
        }
    }
}
