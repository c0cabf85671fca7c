#include "nWebBrowserLegado_U.h"

#include "nParvilonClasses_U.h"
#include "os.h"

void TnCacheInternetSistema::ParaCadaEntrada(const std::function<void(const QString&)>& _AVisitar)
{
    os::forEachInternetCacheEntry(
        [&](const std::u16string& _AEndereco) { _AVisitar(QString::fromStdU16String(_AEndereco)); });
}

bool TnCacheInternetSistema::ExcluirEntrada(const QString& _AEnderecoOrigem)
{
    return os::deleteInternetCacheEntry(_AEnderecoOrigem.toStdU16String());
}

void TnParvilonUtils::DeleteIECache()
{
    TnCacheInternetSistema cache;
    DeleteIECache(cache);
}

void TnParvilonUtils::DeleteIECache(TnCacheInternet& _ACache)
{
    // An entry that cannot go (in use) stays; the others are still deleted.
    _ACache.ParaCadaEntrada([&](const QString& _AEndereco) { _ACache.ExcluirEntrada(_AEndereco); });
}

void TnParvilonUtils::SetHtmlWebBrowser(TnWebBrowser* _AWebBrowser, const QString& _AHtml)
{
    if (!_AWebBrowser)
        return;
    if (!_AWebBrowser->TemDocumento())
        _AWebBrowser->Navigate(QStringLiteral("about:blank"));
    // Writing into a document that is not there yet would fail inside the control.
    if (!_AWebBrowser->TemDocumento())
        throw EParvilonError(QStringLiteral("O navegador ainda não tem um documento para receber o HTML."));
    _AWebBrowser->ChamarMetodoDocumento(QStringLiteral("Clear"));
    _AWebBrowser->ChamarMetodoDocumento(QStringLiteral("Write"), _AHtml);
    _AWebBrowser->ChamarMetodoDocumento(QStringLiteral("Close"));
}

void TnParvilonUtils::ExecCommandJS(TnWebBrowser* _AWebBrowser, const QString& _AJSCommand)
{
    if (!_AWebBrowser || !_AWebBrowser->TemJanelaDeDocumentoHtml())
        return;
    try {
        _AWebBrowser->ExecScript(_AJSCommand, QStringLiteral("JavaScript"));
    } catch (...) {
        // The page may have gone or refuse the script; nothing depends on the result.
    }
}
