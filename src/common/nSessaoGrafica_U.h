#pragma once

// Which desktop session the launcher runs in, and the toolkit platform it is started on there.
// Read before the application object exists, from the environment alone.

#include <QByteArray>

namespace TnSessaoGrafica {

struct TnAmbiente {
    QByteArray QtQpaPlatform; // QT_QPA_PLATFORM
    QByteArray WaylandDisplay; // WAYLAND_DISPLAY
    QByteArray SessionType; // XDG_SESSION_TYPE
    QByteArray Display; // DISPLAY
};

TnAmbiente AmbienteAtual();

// A Wayland session: the compositor, not an X server, owns the screen (XWayland, when it runs,
// only serves the X clients' windows).
bool EhSessaoWayland(const TnAmbiente& AAmbiente);
bool EhSessaoWayland();

// The platform to start the toolkit on, or empty to leave the choice to the toolkit (which then
// reads QT_QPA_PLATFORM, or picks the session's own). In a Wayland session with XWayland this is
// xcb: the window lookup of a second launch, the placement and the urgency hint need an X server.
// Without XWayland the launcher runs as a native Wayland client.
QByteArray PlataformaQt(const TnAmbiente& AAmbiente);

// The toolkit runs as a native Wayland client: its windows are no X windows, and other
// programs' windows cannot be looked up.
bool EhClienteWaylandNativo();

} // namespace TnSessaoGrafica
