#pragma once

// The request dispatch: what this launch opens, and the handler that opens it.

#include <QString>

class TnRequestHandler {
public:
    virtual ~TnRequestHandler() = default;

    virtual void Exec() = 0;
    virtual QString GetUrlParaAbrirBrowser() = 0;

    static TnRequestHandler* CriarHandler();
    static void Iniciar();
};

class TnChatRequestHandler : public TnRequestHandler {
public:
    void Exec() override;
    QString GetUrlParaAbrirBrowser() override;

    const wchar_t* GetNomeWindow() const;
    bool ValidarParametros();
};

class TnRequestHandlerBrowser : public TnRequestHandler {
public:
    TnRequestHandlerBrowser(const QString& _AUrl, const wchar_t* _ANomeWindow, int _AWidth,
                            int _AHeight, bool _AIncluirFlagEhBrenhalBrowser);

    void Exec() override;
    QString GetUrlParaAbrirBrowser() override;

private:
    QString FUrl;
    int FWidth;
    int FHeight;
    const wchar_t* FNomeWindow;
    bool FIncluirFlagEhBrenhalBrowser;
};
