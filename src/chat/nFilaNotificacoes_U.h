#pragma once

// The chat window's one-at-a-time order: page notifications and upload completions run here in
// arrival order, never one inside another, also while an earlier one waits in a modal dialog.

#include <QObject>
#include <QQueue>

#include <functional>

class TnFilaNotificacoes {
public:
    using TAcao = std::function<void()>;

    // The queue is run from the event loop of AContexto's thread; calls still queued when
    // AContexto goes are dropped with it.
    explicit TnFilaNotificacoes(QObject* AContexto)
        : FContexto(AContexto)
    {
    }

    // Ignored once the queue is closed.
    void Enfileirar(TAcao AAcao);
    // Drops what waits and everything that comes later; an action running goes on to its end.
    void Encerrar();
    bool Encerrada() const { return FEncerrada; }

private:
    void Despachar();

    QObject* FContexto;
    QQueue<TAcao> FAcoes;
    bool FDespachando = false;
    bool FEncerrada = false;
};
