#include "nThreadHttpPost_U.h"

#include "nParvilonClasses_U.h"

#include <QMetaObject>

namespace {
thread_local const std::atomic<bool>* GCancelarAtual = nullptr;
}

TThreadHttpPost::TThreadHttpPost()
    : FContexto(std::make_unique<QObject>())
{
}

TThreadHttpPost::~TThreadHttpPost()
{
    FCancelar.store(true);
    if (FThread.joinable())
        FThread.join();
}

void TThreadHttpPost::Start()
{
    FIniciado = true;
    FThread = std::thread([this] { Execute(); });
}

void TThreadHttpPost::Execute()
{
    GCancelarAtual = &FCancelar;
    try {
        if (FMetodo && *FMetodo)
            FRetorno = (*FMetodo)();
    } catch (const std::exception& e) {
        FErro = TnParvilonUtils::MensagemDaExcecao(e);
    } catch (...) {
        FErro = CMensagemErroDesconhecido;
    }
    GCancelarAtual = nullptr;
    QMetaObject::invokeMethod(
        FContexto.get(), [this] { EntregarTermino(); }, Qt::QueuedConnection);
}

void TThreadHttpPost::WaitFor()
{
    if (FThread.joinable())
        FThread.join();
    EntregarTermino();
}

void TThreadHttpPost::EntregarTermino()
{
    if (!FIniciado || FTerminoEntregue)
        return;
    FTerminoEntregue = true;
    if (OnTerminate)
        OnTerminate(*this);
}

bool TThreadHttpPost::CancelamentoPedido() { return GCancelarAtual && GCancelarAtual->load(); }
