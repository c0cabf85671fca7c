#pragma once

// What the functions for the older embedded browser need from the Internet Explorer web-browser
// control and from the system's internet cache: small interfaces of ours, so that the functions
// work over any such control and a test can record what they do.

#include <QString>

#include <functional>

// The web-browser control and its document.
class TnWebBrowser {
public:
    virtual ~TnWebBrowser() = default;

    virtual bool TemDocumento() const = 0;
    // Starts loading an address and returns without waiting for it.
    virtual void Navigate(const QString& AUrl) = 0;
    // Late-bound call of a method of the document ("Clear", "Write", "Close").
    virtual void ChamarMetodoDocumento(const QString& AMetodo, const QString& AArgumento = QString()) = 0;
    // True when the document is an HTML document that has a parent window.
    virtual bool TemJanelaDeDocumentoHtml() const = 0;
    // Runs a script in that window (execScript); may raise an error.
    virtual void ExecScript(const QString& ACodigo, const QString& ALinguagem) = 0;
};

// The system's internet cache.
class TnCacheInternet {
public:
    virtual ~TnCacheInternet() = default;

    // Hands each entry's source address to AVisitar, which may delete that entry.
    virtual void ParaCadaEntrada(const std::function<void(const QString&)>& AVisitar) = 0;
    virtual bool ExcluirEntrada(const QString& AEnderecoOrigem) = 0;
};

// The cache of this computer (WinINet on Windows; other systems have none).
class TnCacheInternetSistema : public TnCacheInternet {
public:
    void ParaCadaEntrada(const std::function<void(const QString&)>& AVisitar) override;
    bool ExcluirEntrada(const QString& AEnderecoOrigem) override;
};

// The older web-browser control's and the internet cache's part of the shared helpers.
namespace TnParvilonUtils {

void DeleteIECache();
void DeleteIECache(TnCacheInternet& ACache);
void SetHtmlWebBrowser(TnWebBrowser* AWebBrowser, const QString& AHtml);
void ExecCommandJS(TnWebBrowser* AWebBrowser, const QString& AJSCommand);

} // namespace TnParvilonUtils
