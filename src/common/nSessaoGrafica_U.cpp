#include "nSessaoGrafica_U.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace TnSessaoGrafica {

TnAmbiente AmbienteAtual()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY")};
}

bool EhSessaoWayland(const TnAmbiente& AAmbiente)
{
    return !AAmbiente.WaylandDisplay.isEmpty() || AAmbiente.SessionType == "wayland";
}

bool EhSessaoWayland() { return EhSessaoWayland(AmbienteAtual()); }

QByteArray PlataformaQt(const TnAmbiente& AAmbiente)
{
    if (!AAmbiente.QtQpaPlatform.isEmpty() || !EhSessaoWayland(AAmbiente))
        return {};
    return AAmbiente.Display.isEmpty() ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb");
}

bool EhClienteWaylandNativo() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace TnSessaoGrafica
