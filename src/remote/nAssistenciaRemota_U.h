#pragma once

// The chat's side of remote assistance, free of the window: the page is reached through a
// script runner and the user through a question, so that the requests, the user's answer and
// the page calls they make can be checked on their own.

#include "nParvilonClasses_U.h"

#include <QString>
#include <QStringList>

#include <functional>

using TnExecutarScript = std::function<void(const QString& AScript)>;
// Asks the user a yes-or-no question about their desktop; true when they allow it.
using TnPerguntarUsuario = std::function<bool(const QString& APergunta)>;

class TnAssistenciaRemota {
public:
    TnAssistenciaRemota() = delete;

    static const QString CPerguntaAcessoRemoto;
    static const QString CAvisoAcessoRecusado;
    static const QString CPerguntaCapturaTela;
    static const QString CAvisoCapturaRecusada;

    // The fields of a "ConnectRemoteAttendantListening" notification: name, address, optional
    // kind. A VNC server starts only after the user allows it (an address outside the safe set
    // is refused before anything is asked); AnyDesk asks the user itself. Returns the VNC kind
    // whose server was started ("real" or "tight"), or empty text.
    static QString ConectarAtendente(const QStringList& ACampos, const TnExecutarScript& AExecutarScript,
                                     const TnPerguntarUsuario& APerguntar);
    // "CloseVNCConnection": always the RealVNC server, whichever connector connected.
    static void DesconectarAtendente();
    // Ends the server of the kind the launcher started, with that kind's disconnect commands.
    static void EncerrarServidor(const QString& ATipo);

    // What the command line of the server a connect request started holds, to tell whether it
    // still runs; empty where that cannot be seen.
    static QString MarcaDoServidor(const QStringList& ACampos);

    // The VNC kind a connect request asks for, or empty text (AnyDesk, an unknown kind, too few fields).
    static QString TipoVNCPedido(const QStringList& ACampos);

    // The callback a connector calls with its news: it tells the user and the attendant.
    static TnNotificacaoCallback CriarNotificacao(const TnExecutarScript& AExecutarScript);
    // The page script that hands a text to the attendant.
    static QString ScriptAvisarAtendente(const QString& ATexto);
    // The text as the inside of a double-quoted script string that also sits safely in a page.
    static QString EscaparStringScript(const QString& ATexto);
};
