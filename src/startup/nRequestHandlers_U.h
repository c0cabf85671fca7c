#pragma once

// The request dispatch: what this launch opens, and the handler that opens it.

#include <QString>
#include <QStringList>

class TnFrmWebBrowserPadrao;

class TnRequestHandler {
public:
    virtual ~TnRequestHandler() = default;

    virtual void Exec() = 0;
    virtual QString GetUrlParaAbrirBrowser() = 0;

    static TnRequestHandler* CriarHandler();
    static void Iniciar();

    // In the process that owns the engine folder: the arguments of a later launch, acted on as
    // that launch would have been (its window raised or opened, its address handed to the
    // browser), once this process's own window is open.
    static void LancamentoRecebido(const QStringList& AArgumentos);
    // Acts on the launches received while this process's own request opened nothing, and runs
    // the windows they opened.
    static void AtenderRestantes();

protected:
    // Opens the window in this process beside those it has, without a loop of its own.
    virtual void AbrirNoDono() = 0;
    // From here on received launches are acted on at once.
    static void ComecarAAtender();

private:
    static void AtenderLancamento(const QStringList& AArgumentos);
};

class TnChatRequestHandler : public TnRequestHandler {
public:
    void Exec() override;
    QString GetUrlParaAbrirBrowser() override;

    const wchar_t* GetNomeWindow() const;
    bool ValidarParametros();

protected:
    void AbrirNoDono() override;
};

class TnRequestHandlerBrowser : public TnRequestHandler {
public:
    TnRequestHandlerBrowser(const QString& AUrl, const wchar_t* ANomeWindow, int AWidth, int AHeight,
                            bool AIncluirFlagEhBrenhalBrowser);

    void Exec() override;
    QString GetUrlParaAbrirBrowser() override;

protected:
    void AbrirNoDono() override;

private:
    // With an Internet Explorer older than the service's pages need, the user may take the address
    // to the default browser instead: true when the request ends there, whatever the answer.
    bool TratouIEVersaoInferior() const;
    // Titles, sizes, places and opens the window on the request's address.
    void Mostrar(TnFrmWebBrowserPadrao* AJanela) const;

    QString FUrl;
    int FWidth;
    int FHeight;
    const wchar_t* FNomeWindow;
    bool FIncluirFlagEhBrenhalBrowser;
};
