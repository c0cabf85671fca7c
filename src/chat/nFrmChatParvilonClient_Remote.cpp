// The chat window's remote-assistance notifications; the work is done in remote/.

#include "nFrmChatParvilonClient_U.h"

#include "nAssistenciaRemota_U.h"

void TnFrmChatParvilonClient::ConectarAtendenteVNC(const QStringList& _ACampos)
{
    TnAssistenciaRemota::ConectarAtendente(
        _ACampos, [this](const QString& _AScript) { TnParvilonUtils::ExecCommandJS(FChromiumWindow, _AScript); });
}

void TnFrmChatParvilonClient::DesconectarAtendenteVNC()
{
    TnAssistenciaRemota::DesconectarAtendente();
}
