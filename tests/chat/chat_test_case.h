#pragma once

// The base of the chat window and bridge test classes: one chat service and one fake default
// browser for the whole run, the runtime, and a window per case that is closed with no dialog
// left open. QtTest runs the base's initTestCase, init and cleanup for the derived class.

#include "chat_fixture.h"

namespace chat_test {

class ChatTestCase : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<ChatService> FService;
    std::unique_ptr<test_support::FakeDefaultBrowser> FDefaultBrowser;
    std::unique_ptr<ChatWindow> FChat;

    // The window on the chat service, once it shows the chat.
    ChatWindow& OpenLoadedChat()
    {
        FChat = std::make_unique<ChatWindow>(FService->Url());
        [this] { QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs); }();
        return *FChat;
    }

private slots:
    void initTestCase()
    {
        FDefaultBrowser = std::make_unique<test_support::FakeDefaultBrowser>();
        FService = std::make_unique<ChatService>();
        StartRuntime();
    }
    void init()
    {
        FService->Clear();
        FDefaultBrowser->Clear();
        QDir(ScreenshotsFolder()).removeRecursively();
    }
    void cleanup()
    {
        FChat.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, kTimeoutMs);
    }
};

} // namespace chat_test
