#include "nDonoPastaEngine_U.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

namespace {

// The owner takes the lock, then listens: a launch that finds the lock taken keeps trying to
// reach it for this long before it goes on by itself.
constexpr int CEsperaDonoMs = 10000;
constexpr int CTentativaMs = 50;
constexpr int CEsperaRespostaMs = 30000;
const QByteArray CRecebido("ok\n");

QString NomeDoUsuario()
{
    QString nome = qEnvironmentVariable("USER");
    if (nome.isEmpty())
        nome = qEnvironmentVariable("USERNAME");
    return nome + QLatin1Char('|') + QDir::homePath();
}

} // namespace

TnDonoPastaEngine::TnDonoPastaEngine(const QString& APastaEngine, QObject* AParent)
    : QObject(AParent)
    , FPasta(APastaEngine)
{
}

QString TnDonoPastaEngine::NomeDoSocket(const QString& APastaEngine)
{
    const QString pasta = QFileInfo(APastaEngine).absoluteFilePath();
    const QByteArray chave = (NomeDoUsuario() + QLatin1Char('|') + QDir::cleanPath(pasta)).toUtf8();
    return QStringLiteral("parvilon-")
        + QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex().left(24));
}

std::unique_ptr<QLockFile> TentarTrava(const QString& APastaEngine)
{
    QDir().mkpath(APastaEngine);
    auto trava = std::make_unique<QLockFile>(QDir(APastaEngine).filePath(QStringLiteral("parvilon.lock")));
    // Only a lock whose process has ended is stale, however old.
    trava->setStaleLockTime(0);
    trava->tryLock(0);
    return trava;
}

bool TnDonoPastaEngine::EntregarAoDono(const QStringList& AArgumentos)
{
    return EntregarAoDono(AArgumentos, TentarTrava(FPasta));
}

bool TnDonoPastaEngine::EntregarAoDono(const QStringList& AArgumentos, std::unique_ptr<QLockFile> APrimeira)
{
    const QDeadlineTimer prazo(CEsperaDonoMs);
    std::unique_ptr<QLockFile> trava = std::move(APrimeira);
    for (;;) {
        if (trava->isLocked()) {
            FTrava = std::move(trava);
            Servir();
            return false;
        }
        if (trava->error() != QLockFile::LockFailedError)
            return false; // no lock can be made there: nothing to share it with
        switch (Enviar(AArgumentos)) {
        case TnEntrega::Entregue: return true;
        // Sent but never answered: sending again could open the request twice.
        case TnEntrega::SemResposta: return false;
        case TnEntrega::SemDono: break;
        }
        if (prazo.hasExpired())
            return false;
        QThread::msleep(CTentativaMs);
        trava = TentarTrava(FPasta);
    }
}

TnDonoPastaEngine::TnEntrega TnDonoPastaEngine::Enviar(const QStringList& AArgumentos)
{
    QLocalSocket socket;
    socket.connectToServer(NomeDoSocket(FPasta));
    if (!socket.waitForConnected(1000))
        return TnEntrega::SemDono;
    QByteArray mensagem;
    QDataStream escrita(&mensagem, QIODevice::WriteOnly);
    escrita << AArgumentos;
    socket.write(mensagem);
    if (!socket.waitForBytesWritten(5000))
        return TnEntrega::SemDono;
    // The owner answers from its event loop, which a starting owner reaches only once its window
    // is open (or its boxes show).
    QByteArray resposta;
    const QDeadlineTimer prazo(CEsperaRespostaMs);
    while (resposta.size() < CRecebido.size() && !prazo.hasExpired()
           && socket.waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime()))))
        resposta += socket.readAll();
    return resposta.startsWith(CRecebido) ? TnEntrega::Entregue : TnEntrega::SemResposta;
}

void TnDonoPastaEngine::DeixarDeServir()
{
    if (FServidor)
        FServidor->close();
}

void TnDonoPastaEngine::Servir()
{
    const QString nome = NomeDoSocket(FPasta);
    // A socket left by an owner that ended without closing it.
    QLocalServer::removeServer(nome);
    FServidor = new QLocalServer(this);
    FServidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServidor->listen(nome))
        return;
    connect(FServidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServidor->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto* recebido = new QByteArray;
            connect(socket, &QObject::destroyed, socket, [recebido] { delete recebido; });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, recebido] {
                *recebido += socket->readAll();
                QDataStream leitura(*recebido);
                leitura.startTransaction();
                QStringList argumentos;
                leitura >> argumentos;
                if (!leitura.commitTransaction())
                    return;
                // Answered first: what the launch opens may ask the user things for a while.
                socket->write(CRecebido);
                socket->flush();
                socket->disconnectFromServer();
                QPointer<TnDonoPastaEngine> eu(this);
                QMetaObject::invokeMethod(
                    this,
                    [eu, argumentos] {
                        if (eu && eu->AoReceberLancamento)
                            eu->AoReceberLancamento(argumentos);
                    },
                    Qt::QueuedConnection);
            });
        }
    });
}
