// Windows: the RealVNC and TightVNC servers and AnyDesk.exe in their usual folders.

#include "nProgramasDoSistema_U.h"
#include "nParametrosVNC_U.h"

#include "nTextoOs_U.h"
#include "os.h"

namespace {

class TnProgramasWindows : public TnProgramasDoSistema {
public:
    TnProgramaRemoto RealVNC() const override
    {
        return {QStringLiteral("Real VNC"),
                QStringLiteral("vncserver.exe"),
                {QStringLiteral(R"(c:\Program Files\RealVNC\VNC Server\)"),
                 QStringLiteral(R"(c:\Program Files (x86)\RealVNC\VNC Server\)"),
                 QStringLiteral(R"(c:\Arquivos de Programas\RealVNC\VNC Server\)"),
                 QStringLiteral(R"(c:\Arquivos de Programas (x86)\RealVNC\VNC Server\)"),
                 QStringLiteral(R"(d:\RealVNC\VNC Server\)"),
                 QStringLiteral(R"(d:\Program Files\RealVNC\VNC Server\)")}};
    }
    TnProgramaRemoto TightVNC() const override
    {
        return {QStringLiteral("Tight VNC"),
                QStringLiteral("tvnserver.exe"),
                {QStringLiteral(R"(c:\Program Files\TightVNC\)"), QStringLiteral(R"(c:\Program Files (x86)\TightVNC\)"),
                 QStringLiteral(R"(d:\TightVNC\)"), QStringLiteral(R"(d:\Arquivos de Programas\TightVNC\)")}};
    }
    TnProgramaRemoto AnyDesk() const override
    {
        return {QStringLiteral("AnyDesk"),
                QStringLiteral("AnyDesk.exe"),
                {QStringLiteral(R"(c:\Program Files (x86)\AnyDesk\)"), QStringLiteral(R"(c:\Program Files\AnyDesk\)"),
                 QStringLiteral(R"(d:\AnyDesk\)"), QStringLiteral(R"(c:\Arquivos de Programas\AnyDesk\)"),
                 QStringLiteral(R"(c:\Arquivos de Programas (x86)\AnyDesk\)"), nTextoOs::DeOs(os::executableDir())}};
    }

    QString ComandoConectarRealVNC(const QString& AEndereco) const override
    {
        return QStringLiteral("vncserver.exe -iconnect ") + TnParametrosVNC::EnderecoComPortaVNC(AEndereco);
    }
    QString ComandoListaConectarRealVNC(const QString& AEndereco) const override
    {
        return QStringLiteral("vncserver.exe -connect ") + TnParametrosVNC::EnderecoComPortaVNC(AEndereco);
    }
    QStringList ComandosDesconectarRealVNC() const override { return {QStringLiteral("vncserver.exe -disconnect")}; }
    QStringList ComandosConectarTightVNC() const override
    {
        return {QStringLiteral("tvnserver.exe -reinstall -silent"), QStringLiteral("tvnserver.exe -start -silent"),
                QStringLiteral("tvnserver.exe -controlservice -connect {ip}")};
    }
    QStringList ComandosDesconectarTightVNC() const override
    {
        return {QStringLiteral("tvnserver.exe -controlservice -disconnectall -silent")};
    }
    bool ConectaSemHost() const override { return true; }
};

} // namespace

const TnProgramasDoSistema& TnProgramasDoSistema::Windows()
{
    static const TnProgramasWindows programas;
    return programas;
}
