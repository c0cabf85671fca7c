#pragma once

// Connectors that point an installed remote-assistance program at the attendant. Each lives for
// one request: created by TnParvilonUtils::CriarObjVNC, one Conectar or Desconectar, destroyed.

#include "nParvilonClasses_U.h"

#include <QString>
#include <QStringList>

class TnParvilonRemoteConnection {
public:
    virtual ~TnParvilonRemoteConnection() = default;

    TnNotificacaoCallback DoNotificacao() const { return FDoNotificacao; }
    void SetDoNotificacao(TnNotificacaoCallback _ADoNotificacao) { FDoNotificacao = std::move(_ADoNotificacao); }

    virtual void Conectar(const QString& _AParameters) = 0;
    virtual void Desconectar(const QString& _AParameters) = 0;

protected:
    // The program's folder (ending with the separator), or empty when it is not available.
    virtual QString PegarPastaAplicativo();
    virtual QStringList PegarPathsPossiveis() = 0;
    virtual QString PegarNomeArqCache() = 0;
    virtual QString PegarNomeAplicativo() = 0;
    virtual QString PegarExeObrigatorio() = 0;

    void Notificar(const QString& _ATexto) const;

private:
    TnNotificacaoCallback FDoNotificacao;
};

class TnParvilonVNC : public TnParvilonRemoteConnection {
public:
    void Conectar(const QString& _AParameters) override;
    void Desconectar(const QString& _AParameters) override;

    virtual bool EhTightVNC() { return false; }

    // Every value of the parameter text may go into a command line only when it is a host name or
    // address with an optional port.
    static bool EhValorSeguro(const QString& _AValor);
    static bool ParametrosSeguros(const QString& _AParameters);

protected:
    virtual QStringList PegarComandosConectar() = 0;
    virtual QStringList PegarComandosDesconectar() = 0;

    void ExecutarComandos(const QStringList& _AComandos);
    void ExecutarComandosNaPasta(const QStringList& _AComandos);
    QString SubstituirParametros(const QString& _AComando) const;
    QStringList SubstituirParametrosLista(const QStringList& _AComandos) const;

    // host:port reaches the VNC server as host::port.
    static QString EnderecoComPortaVNC(const QString& _AEndereco);

    QString FPathPastaVNC;
    QString FParameters;
};

class TnParvilonVNCRealVNC : public TnParvilonVNC {
public:
    // Its own connect step, logged; disconnecting uses the list runner.
    void Conectar(const QString& _AParameters) override;

protected:
    QStringList PegarPathsPossiveis() override;
    QString PegarNomeArqCache() override { return QStringLiteral("pathvnc.txt"); }
    QString PegarNomeAplicativo() override { return QStringLiteral("Real VNC"); }
    QString PegarExeObrigatorio() override { return QStringLiteral("vncserver.exe"); }
    QStringList PegarComandosConectar() override;
    QStringList PegarComandosDesconectar() override;
};

class TnParvilonVNCTightVNC : public TnParvilonVNC {
public:
    bool EhTightVNC() override { return true; }

protected:
    QStringList PegarPathsPossiveis() override;
    QString PegarNomeArqCache() override { return QStringLiteral("pathtightvnc.txt"); }
    QString PegarNomeAplicativo() override { return QStringLiteral("Tight VNC"); }
    QString PegarExeObrigatorio() override { return QStringLiteral("tvnserver.exe"); }
    QStringList PegarComandosConectar() override;
    QStringList PegarComandosDesconectar() override;
};

class TnParvilonAnyDesk : public TnParvilonRemoteConnection {
public:
    void Conectar(const QString& _AParameters) override;
    void Desconectar(const QString& _AParameters) override;

protected:
    QStringList PegarPathsPossiveis() override;
    QString PegarNomeArqCache() override { return QStringLiteral("pathanydesk.txt"); }
    QString PegarNomeAplicativo() override { return QStringLiteral("AnyDesk"); }
    QString PegarExeObrigatorio() override { return QStringLiteral("AnyDesk.exe"); }
};
