#include "nFrmChatParvilonClient_U.h"

void TnFrmChatParvilonClient::PrintScreenClient()
{
}

void TnFrmChatParvilonClient::FileUploadClient(const QStringList&)
{
}

void TnFrmChatParvilonClient::ThreadScreenshotTerminate()
{
}

void TnFrmChatParvilonClient::ThreadUploadTerminate()
{
}
