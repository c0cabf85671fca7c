#include "nWebBrowserLegado_U.h"

#include "nParvilonClasses_U.h"
#include "nTextoOs_U.h"
#include "os.h"

void TnCacheInternetSistema::ParaCadaEntrada(const std::function<void(const QString&)>& AVisitar)
{
    os::forEachInternetCacheEntry([&](const os::Text& AEndereco) { AVisitar(nTextoOs::DeOs(AEndereco)); });
}

bool TnCacheInternetSistema::ExcluirEntrada(const QString& AEnderecoOrigem)
{
    return os::deleteInternetCacheEntry(nTextoOs::ParaOs(AEnderecoOrigem));
}

void TnParvilonUtils::DeleteIECache()
{
    TnCacheInternetSistema cache;
    DeleteIECache(cache);
}

void TnParvilonUtils::DeleteIECache(TnCacheInternet& ACache)
{
    // An entry that cannot go (in use) stays; the others are still deleted.
    ACache.ParaCadaEntrada([&](const QString& AEndereco) { ACache.ExcluirEntrada(AEndereco); });
}

void TnParvilonUtils::SetHtmlWebBrowser(TnWebBrowser* AWebBrowser, const QString& AHtml)
{
    if (!AWebBrowser)
        return;
    if (!AWebBrowser->TemDocumento())
        AWebBrowser->Navigate(QStringLiteral("about:blank"));
    // Writing into a document that is not there yet would fail inside the control.
    if (!AWebBrowser->TemDocumento())
        throw EParvilonError(QStringLiteral("O navegador ainda não tem um documento para receber o HTML."));
    AWebBrowser->ChamarMetodoDocumento(QStringLiteral("Clear"));
    AWebBrowser->ChamarMetodoDocumento(QStringLiteral("Write"), AHtml);
    AWebBrowser->ChamarMetodoDocumento(QStringLiteral("Close"));
}

void TnParvilonUtils::ExecCommandJS(TnWebBrowser* AWebBrowser, const QString& AJSCommand)
{
    if (!AWebBrowser || !AWebBrowser->TemJanelaDeDocumentoHtml())
        return;
    try {
        AWebBrowser->ExecScript(AJSCommand, QStringLiteral("JavaScript"));
    } catch (...) {
        // The page may have gone or refuse the script; nothing depends on the result.
    }
}
