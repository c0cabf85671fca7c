#pragma once

// Connectors that point an installed remote-assistance program at the attendant. Each lives for
// one request: created by TnParvilonUtils::CriarObjVNC, one Conectar or Desconectar, destroyed.
// The programs they drive are those of the system (TnProgramasDoSistema::Atual()) unless given.

#include "nParvilonClasses_U.h"
#include "nProgramasDoSistema_U.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <memory>

class TnParvilonRemoteConnection {
public:
    explicit TnParvilonRemoteConnection(const TnProgramasDoSistema& AProgramas)
        : FProgramas(AProgramas)
    {
    }
    virtual ~TnParvilonRemoteConnection() = default;

    TnNotificacaoCallback DoNotificacao() const { return FDoNotificacao; }
    void SetDoNotificacao(TnNotificacaoCallback ADoNotificacao) { FDoNotificacao = std::move(ADoNotificacao); }

    virtual void Conectar(const QString& AParameters) = 0;
    virtual void Desconectar(const QString& AParameters) = 0;

    // Whether the last Conectar or Desconectar ran the program's commands (the program was
    // found and the parameters passed the safe set).
    bool ExecutouComandos() const { return FExecutouComandos; }
    // Whether the last Conectar left the program serving the attendant, as far as it can be told
    // (the commands ran, and a server that reports its connection reported it made).
    bool ServidorIniciado() const { return FServidorIniciado; }

protected:
    // The program's folder (ending with the separator), or empty when it is not available.
    virtual QString PegarPastaAplicativo();
    virtual QStringList PegarPathsPossiveis() = 0;
    virtual QString PegarNomeArqCache() = 0;
    virtual QString PegarNomeAplicativo() = 0;
    virtual QString PegarExeObrigatorio() = 0;

    void Notificar(const QString& ATexto) const;

    const TnProgramasDoSistema& FProgramas;
    bool FExecutouComandos = false;
    bool FServidorIniciado = false;

private:
    TnNotificacaoCallback FDoNotificacao;
};

class TnParvilonVNC : public TnParvilonRemoteConnection {
public:
    using TnParvilonRemoteConnection::TnParvilonRemoteConnection;

    void Conectar(const QString& AParameters) override;
    void Desconectar(const QString& AParameters) override;

    virtual bool EhTightVNC() { return false; }

    // What the user and the attendant are told of a VNC server that did not start.
    static const QString CServidorNaoIniciadoUsuario;
    static const QString CServidorNaoIniciadoAtendente;

protected:
    virtual QStringList PegarComandosConectar() = 0;
    virtual QStringList PegarComandosDesconectar() = 0;

    // Where no VNC server can serve this session: tells the user and the attendant why, and true.
    bool RecusarSemServidor();
    void ExecutarComandos(const QStringList& AComandos);
    void ExecutarComandosNaPasta(const QStringList& AComandos);
    // Before a connect command runs: the server's old log goes, the time limit starts.
    void PrepararSaidaServidor();
    // After it: whether the server reports its connection made, waiting for its log within the
    // command's time limit; the log is appended to ASaida. A server that did not start is ended
    // if still trying, and the user is told.
    bool AguardarInicioServidor(QString* ASaida);

    QString FPathPastaVNC;
    QString FParameters;
    bool FConectando = false;
    QDeadlineTimer FPrazoInicio;
};

class TnParvilonVNCRealVNC : public TnParvilonVNC {
public:
    explicit TnParvilonVNCRealVNC(const TnProgramasDoSistema& AProgramas = TnProgramasDoSistema::Atual())
        : TnParvilonVNC(AProgramas)
    {
    }

    // Its own connect step, logged; disconnecting uses the list runner.
    void Conectar(const QString& AParameters) override;

protected:
    void GravarLogConexao(const QString& ALog);
    QStringList PegarPathsPossiveis() override { return FProgramas.RealVNC().Pastas; }
    QString PegarNomeArqCache() override { return QStringLiteral("pathvnc.txt"); }
    QString PegarNomeAplicativo() override { return FProgramas.RealVNC().Nome; }
    QString PegarExeObrigatorio() override { return FProgramas.RealVNC().Exe; }
    QStringList PegarComandosConectar() override;
    QStringList PegarComandosDesconectar() override;
};

class TnParvilonVNCTightVNC : public TnParvilonVNC {
public:
    explicit TnParvilonVNCTightVNC(const TnProgramasDoSistema& AProgramas = TnProgramasDoSistema::Atual())
        : TnParvilonVNC(AProgramas)
    {
    }

    bool EhTightVNC() override { return true; }

protected:
    QStringList PegarPathsPossiveis() override { return FProgramas.TightVNC().Pastas; }
    QString PegarNomeArqCache() override { return QStringLiteral("pathtightvnc.txt"); }
    QString PegarNomeAplicativo() override { return FProgramas.TightVNC().Nome; }
    QString PegarExeObrigatorio() override { return FProgramas.TightVNC().Exe; }
    QStringList PegarComandosConectar() override { return FProgramas.ComandosConectarTightVNC(); }
    QStringList PegarComandosDesconectar() override { return FProgramas.ComandosDesconectarTightVNC(); }
};

class TnParvilonAnyDesk : public TnParvilonRemoteConnection {
public:
    explicit TnParvilonAnyDesk(const TnProgramasDoSistema& AProgramas = TnProgramasDoSistema::Atual())
        : TnParvilonRemoteConnection(AProgramas)
    {
    }

    void Conectar(const QString& AParameters) override;
    void Desconectar(const QString& AParameters) override;

protected:
    QStringList PegarPathsPossiveis() override { return FProgramas.AnyDesk().Pastas; }
    QString PegarNomeArqCache() override { return QStringLiteral("pathanydesk.txt"); }
    QString PegarNomeAplicativo() override { return FProgramas.AnyDesk().Nome; }
    QString PegarExeObrigatorio() override { return FProgramas.AnyDesk().Exe; }
};

// The connectors' part of the shared helpers: one connector per request, by its kind's name.
namespace TnParvilonUtils {

std::unique_ptr<TnParvilonRemoteConnection> CriarObjVNC(const QString& ATipo);
void ConectarVNC(const QString& ATipo, const QString& AParameters);
void DesconectarVNC(const QString& ATipo, const QString& AParameters);
QString ConectarRemoto(const QString& ATipo, const QString& AStringConexao, TnNotificacaoCallback ADoNotificacao);

} // namespace TnParvilonUtils
