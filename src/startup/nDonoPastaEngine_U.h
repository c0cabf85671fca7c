#pragma once

// One process owns the engine's data folder: the browser engine's stores assume that only one
// process uses them. The first launch locks the folder and listens on a local socket of the
// user and folder; a later launch hands its arguments to that owner instead of opening the
// stores a second time.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// One attempt at the folder's lock (the folder made first when missing): the lock, held when the
// attempt succeeded, its error otherwise. Touches no Qt object that lives on a thread, so it can
// be made ahead, on a thread of its own, while the toolkit starts.
std::unique_ptr<QLockFile> TentarTrava(const QString& APastaEngine);

class TnDonoPastaEngine : public QObject {
public:
    explicit TnDonoPastaEngine(const QString& APastaEngine, QObject* AParent = nullptr);

    // True when another process owns the folder and took these arguments: this launch is done.
    // Otherwise this process is the owner (or nobody answered, and the launch goes on as it
    // would without the lock).
    bool EntregarAoDono(const QStringList& AArgumentos);
    // The same, with its first attempt at the lock already made (TentarTrava on this folder).
    bool EntregarAoDono(const QStringList& AArgumentos, std::unique_ptr<QLockFile> APrimeira);

    // As the owner: called on the main thread with the arguments of each later launch.
    std::function<void(const QStringList&)> AoReceberLancamento;

    // The socket's name for a user and folder; only that user can reach it.
    static QString NomeDoSocket(const QString& APastaEngine);

    // No later launch is taken any more: the owner is ending.
    void DeixarDeServir();

private:
    enum class TnEntrega { Entregue, SemDono, SemResposta };
    TnEntrega Enviar(const QStringList& AArgumentos);
    void Servir();

    QString FPasta;
    std::unique_ptr<QLockFile> FTrava;
    QLocalServer* FServidor = nullptr;
};
