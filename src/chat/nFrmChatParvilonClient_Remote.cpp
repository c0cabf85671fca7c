#include "nFrmChatParvilonClient_U.h"

void TnFrmChatParvilonClient::ConectarAtendenteVNC(const QStringList&)
{
}

void TnFrmChatParvilonClient::DesconectarAtendenteVNC()
{
}
