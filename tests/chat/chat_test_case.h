#pragma once

// The base of the chat window and bridge test classes: one chat service and one fake default
// browser for the whole run, the runtime, and a window per case that is closed with no dialog
// left open. QtTest runs the base's initTestCase, init and cleanup for the derived class.

#include "chat_fixture.h"

namespace chat_test {

class TesteChat : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<ServidorChat> FServidor;
    std::unique_ptr<test_support::FakeDefaultBrowser> FNavegador;
    std::unique_ptr<JanelaChat> FChat;

    // The window on the chat service, once it shows the chat.
    JanelaChat& AbrirChatCarregado()
    {
        FChat = std::make_unique<JanelaChat>(FServidor->Url());
        [this] { QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS); }();
        return *FChat;
    }

private slots:
    void initTestCase()
    {
        FNavegador = std::make_unique<test_support::FakeDefaultBrowser>();
        FServidor = std::make_unique<ServidorChat>();
        IniciarRuntime();
    }
    void init()
    {
        FServidor->Limpar();
        FNavegador->Clear();
        QDir(PastaScreenshots()).removeRecursively();
    }
    void cleanup()
    {
        FChat.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, PRAZO_MS);
    }
};

} // namespace chat_test
