#pragma once

// The background worker of one upload: runs one callable on a thread of its own, keeps what it
// returned or the message of the error it raised, and reports its end on the GUI thread.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TThreadHttpPost {
public:
    using TMetodo = std::shared_ptr<std::function<QString()>>;
    using TOnTerminate = std::function<void(TThreadHttpPost& AWorker)>;

    // Created suspended; Start() runs it. Must be created on the GUI thread, which receives
    // the termination handler's call.
    TThreadHttpPost();
    // Waits for the thread. A still running post is asked to give up first (see
    // CancelamentoPedido), so destroying a worker never hangs. A completion still pending is
    // dropped: the owner that wants it delivered calls WaitFor() first.
    ~TThreadHttpPost();

    TThreadHttpPost(const TThreadHttpPost&) = delete;
    TThreadHttpPost& operator=(const TThreadHttpPost&) = delete;

    TMetodo Metodo() const { return FMetodo; }
    void SetMetodo(TMetodo AMetodo) { FMetodo = std::move(AMetodo); }

    // Runs on the GUI thread once the callable has returned, with the worker that ended.
    TOnTerminate OnTerminate;

    // Starts the thread; call it once.
    void Start();

    // The terminated mark: set by the callable when its post has ended, read by the owner's
    // next request (the busy flag). Safe from any thread.
    void Terminate() { FTerminated.store(true, std::memory_order_release); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }

    // Waits until the thread has ended and, when its termination handler has not run yet,
    // runs it now, so an ended worker can be destroyed without losing its completion.
    void WaitFor();

    // Read them on the GUI thread after the end (in the handler or after WaitFor).
    QString Retorno() const { return FRetorno; }
    QString Erro() const { return FErro; }

    // True inside a callable whose worker is being destroyed: long operations (the post) end
    // early with an error.
    static bool CancelamentoPedido();

private:
    void Execute();
    void EntregarTermino();

    TMetodo FMetodo;
    QString FRetorno;
    QString FErro;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FCancelar{false};
    bool FIniciado = false;
    bool FTerminoEntregue = false;
    // Receiver of the queued end call; destroying it discards a call still queued.
    std::unique_ptr<QObject> FContexto;
    std::thread FThread;
};
