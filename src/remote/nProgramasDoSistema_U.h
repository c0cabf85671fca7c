#pragma once

// The remote-assistance programs of one system and the command lines that drive them. The
// connectors take the same steps everywhere; what they run differs: the Windows servers and
// AnyDesk.exe on Windows, x11vnc and anydesk on Linux. Both sets are built everywhere, so each
// can be checked on any system; the build picks the one the launcher uses.

#include <QString>
#include <QStringList>

struct TnProgramaRemoto {
    QString Nome; // shown in the locator's prompts
    QString Exe; // must exist in the program's folder; commands name it without a path
    QStringList Pastas; // candidate folders, in the order tried, each ending with a separator
};

class TnProgramasDoSistema {
public:
    virtual ~TnProgramasDoSistema() = default;

    // The set of the system this build is for.
    static const TnProgramasDoSistema& Atual();
    static const TnProgramasDoSistema& Windows();
    static const TnProgramasDoSistema& Linux();

    virtual TnProgramaRemoto RealVNC() const = 0;
    virtual TnProgramaRemoto TightVNC() const = 0;
    virtual TnProgramaRemoto AnyDesk() const = 0;

    // The RealVNC connect step's command for an address that passed the safe set, and the list
    // form the connector also answers (nothing runs it).
    virtual QString ComandoConectarRealVNC(const QString& AEndereco) const = 0;
    virtual QString ComandoListaConectarRealVNC(const QString& AEndereco) const = 0;
    virtual QStringList ComandosDesconectarRealVNC() const = 0;
    // The TightVNC lists, "{ip}" filled from the request's parameters.
    virtual QStringList ComandosConectarTightVNC() const = 0;
    virtual QStringList ComandosDesconectarTightVNC() const = 0;

    // Why no VNC server can serve this desktop session, for the user and for the attendant; empty
    // texts when the VNC kinds can run.
    struct TnSemServidorVNC {
        QString ParaUsuario;
        QString ParaAtendente;
        bool Vazio() const { return ParaUsuario.isEmpty(); }
    };
    virtual TnSemServidorVNC SemServidorVNC() const { return {}; }
    // Whether a connect request whose parameters give no host still runs its commands: the
    // Windows servers take their own steps first; x11vnc given no host has nothing to do.
    virtual bool ConectaSemHost() const = 0;

    // The file the VNC server writes how its connection went to, which the connect step reads to
    // tell whether the server really started; empty where the commands' end is all there is to
    // know (the Windows servers).
    virtual QString ArquivoSaidaServidorVNC() const { return {}; }
    // What the command line of the VNC server serving this address holds, to tell whether it
    // still runs; empty where the server runs apart (a Windows service) and this cannot be seen.
    virtual QString MarcaDoServidor(const QString& AEndereco) const
    {
        Q_UNUSED(AEndereco);
        return QString();
    }
};
