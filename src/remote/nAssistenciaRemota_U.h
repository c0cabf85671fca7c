#pragma once

// The chat's side of remote assistance, free of the window: the page is reached through a
// script runner, so that the requests and the page calls they make can be checked on their own.

#include "nParvilonClasses_U.h"

#include <QString>
#include <QStringList>

#include <functional>

using TnExecutarScript = std::function<void(const QString& _AScript)>;

class TnAssistenciaRemota {
public:
    TnAssistenciaRemota() = delete;

    // The fields of a "ConnectRemoteAttendantListening" notification: name, address, optional kind.
    static void ConectarAtendente(const QStringList& _ACampos, const TnExecutarScript& _AExecutarScript);
    // "CloseVNCConnection": always the RealVNC server, whichever connector connected.
    static void DesconectarAtendente();

    // The callback a connector calls with its news: it tells the user and the attendant.
    static TnNotificacaoCallback CriarNotificacao(const TnExecutarScript& _AExecutarScript);
    // The text as the inside of a double-quoted script string that also sits safely in a page.
    static QString EscaparStringScript(const QString& _ATexto);
};
