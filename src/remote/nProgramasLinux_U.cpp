// Linux: x11vnc serves the current X display to the attendant's listening viewer, for both VNC
// kinds, and the anydesk program takes AnyDesk.exe's place. The folders of PATH come first.

#include "nProgramasDoSistema_U.h"

#include "nComandoConsole_U.h"
#include "nParvilonArquivos_U.h"
#include "nSessaoGrafica_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>

namespace {

// x11vnc connects out to the viewer and listens nowhere (-rfbport 0 and -rfbportv6 0; without
// them it would also take connections on port 5900 with no password). It ends when the viewer
// goes away (-once), or at once when the viewer cannot be reached (-connect_or_exit), and goes
// into the background after setting up the screen (-bg), so the chat does not wait for the
// session. -norc: no option file of the user's changes that; -nopw: no warning about the
// missing password, since the attendant's viewer is the only peer. The background part's
// messages, the reverse connection's outcome among them, go to its log (-o), which the connect
// step reads: the command itself ends before the connection is tried.
const QString CX11vncConectar =
    QStringLiteral("x11vnc -norc -nopw -once -rfbport 0 -rfbportv6 0 -bg -connect_or_exit ");
const QString CArquivoSaidaX11vnc = QStringLiteral("logx11vnc.txt");
// Ends the x11vnc serving this display, through its remote control on the display itself.
const QString CX11vncDesconectar = QStringLiteral("x11vnc -norc -R stop");

// x11vnc serves an X server; in a Wayland session that is at most XWayland, which holds only the
// X programs' windows and passes no input to the rest of the desktop. The Wayland VNC server
// Debian has (wayvnc 0.5) only listens and cannot connect out to the attendant's viewer.
const QString CSemVNCUsuario =
    QStringLiteral("O acesso remoto por VNC precisa de uma sessão X11. Nesta sessão Wayland o x11vnc não consegue "
                   "mostrar nem controlar a sua tela, e não há um servidor VNC para Wayland que se conecte ao "
                   "atendente. Para receber o acesso remoto, entre numa sessão X11 (na tela de entrada, escolha a "
                   "sessão \"Xorg\" ou \"X11\") ou use o AnyDesk.");
const QString CSemVNCAtendente =
    QStringLiteral("Cliente não pode receber acesso remoto via VNC: a sessão dele é Wayland, e o acesso remoto "
                   "precisa de uma sessão X11 ou do AnyDesk.");

// The absolute folders of PATH, each with its trailing separator; relative entries (the
// current folder) never count.
QStringList PastasDoPath()
{
    QStringList pastas;
    for (const QString& pasta : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(pasta))
            continue;
        const QString comBarra = pasta.endsWith(u'/') ? pasta : pasta + u'/';
        if (!pastas.contains(comBarra))
            pastas << comBarra;
    }
    return pastas;
}

class TnProgramasLinux : public TnProgramasDoSistema {
public:
    TnProgramaRemoto RealVNC() const override { return X11vnc(); }
    TnProgramaRemoto TightVNC() const override { return X11vnc(); }
    TnProgramaRemoto AnyDesk() const override
    {
        return {QStringLiteral("AnyDesk"), QStringLiteral("anydesk"),
                PastasDoPath() << nTextoOs::DeOs(os::executableDir())};
    }

    QString ComandoConectarRealVNC(const QString& AEndereco) const override
    {
        return CX11vncConectar + AEndereco + OpcaoSaida();
    }
    QString ComandoListaConectarRealVNC(const QString& AEndereco) const override
    {
        return CX11vncConectar + AEndereco + OpcaoSaida();
    }
    QStringList ComandosDesconectarRealVNC() const override { return {CX11vncDesconectar}; }
    QStringList ComandosConectarTightVNC() const override
    {
        return {CX11vncConectar + QStringLiteral("{ip}") + OpcaoSaida()};
    }
    QStringList ComandosDesconectarTightVNC() const override { return {CX11vncDesconectar}; }
    TnSemServidorVNC SemServidorVNC() const override
    {
        if (!TnSessaoGrafica::EhSessaoWayland())
            return {};
        return {CSemVNCUsuario, CSemVNCAtendente};
    }
    bool ConectaSemHost() const override { return false; }
    QString ArquivoSaidaServidorVNC() const override
    {
        return TnParvilonUtils::PegarPastaDados() + CArquivoSaidaX11vnc;
    }
    QString MarcaDoServidor(const QString& AEndereco) const override
    {
        // Up to the option that follows, so that one address is never taken for a longer one.
        return QStringLiteral("-connect_or_exit ") + AEndereco + QStringLiteral(" -o ");
    }

private:
    QString OpcaoSaida() const
    {
        return QStringLiteral(" -o ") + TnParvilonUtils::CitarParaComando(ArquivoSaidaServidorVNC());
    }
    static TnProgramaRemoto X11vnc() { return {QStringLiteral("x11vnc"), QStringLiteral("x11vnc"), PastasDoPath()}; }
};

} // namespace

const TnProgramasDoSistema& TnProgramasDoSistema::Linux()
{
    static const TnProgramasLinux programas;
    return programas;
}
