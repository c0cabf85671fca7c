// The chat window behind an HTTP proxy, with real Chromium: the service is addressed by a name
// only the proxy knows, so the page, a screenshot and a file reach it through the proxy or not
// at all. Runs where only loopback exists.

#include "../chat/chat_fixture.h"
#include "test_proxy.h"
#include "devserver_fixture.h"
#include "file_choice_answer.h"
#include "sized_file.h"

using namespace chat_test;
using test_support::DevServer;

class ChatProxyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test_support::TestProxy> FProxy;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(FDir.isValid());
        FProxy = std::make_unique<test_support::TestProxy>(QStringList{QStringLiteral("parvilon.test")});
        // The engine reads the system's settings when it starts.
        qputenv("http_proxy", FProxy->Url().toUtf8());
        StartRuntime();
    }
    void cleanupTestCase() { QDir(ScreenshotsFolder()).removeRecursively(); }

    void pageScreenshotAndFileGoThroughTheProxy()
    {
        DevServer server;
        QVERIFY(server.Start({QStringLiteral("--name"), QStringLiteral("parvilon.test")}));
        const QString port = server.Url().section(u':', -1);
        const QString url = QStringLiteral("http://parvilon.test:") + port;
        ChatWindow chat(url);
        QTRY_VERIFY_WITH_TIMEOUT(chat.InChatMode(), kTimeoutMs);
        QVERIFY(server.WaitForEventStarting(QStringLiteral("page-load")));
        QVERIFY2(!FProxy->Requests().filter(QStringLiteral("GET %1/ChatWidget/Login").arg(url)).isEmpty(),
                 qPrintable(FProxy->Requests().join(u'\n')));

        // Plain http from another computer: the user is asked first.
        auto seen = AnswerDialog(QStringLiteral("Permitir"));
        chat.Notify(QStringLiteral("PrintScreenClient"));
        QVERIFY(server.WaitForEventStarting(QStringLiteral("page-call uploadFile(\"ScreenShot_")));
        QVERIFY(seen->Seen);
        QCOMPARE(seen->Text, QStringLiteral("O atendente solicitou uma captura da sua tela. Permitir?"));
        QCOMPARE(seen->Buttons, (QStringList{QStringLiteral("Permitir"), QStringLiteral("Recusar")}));
        auto choice = AnswerFileChoice(FileOfSize(FDir, QStringLiteral("via proxy.txt"), 7));
        chat.Notify(QStringLiteral("FileUploadClient|txt"));
        QVERIFY(server.WaitForEventStarting(
            QStringLiteral("page-call uploadFile(\"via proxy.txt\", \"%1/files/").arg(url)));

        QCOMPARE(FProxy->Requests().filter(QStringLiteral("POST %1/arquivo/upload").arg(url)).size(), 2);
        QCOMPARE(server.EventsStarting(QStringLiteral("upload-answer ok")).size(), 2);
    }

    void refusedScreenshotTakesNothing()
    {
        DevServer server;
        QVERIFY(server.Start({QStringLiteral("--name"), QStringLiteral("parvilon.test")}));
        const QString url = QStringLiteral("http://parvilon.test:") + server.Url().section(u':', -1);
        ChatWindow chat(url);
        QTRY_VERIFY_WITH_TIMEOUT(chat.InChatMode(), kTimeoutMs);
        QVERIFY(server.WaitForEventStarting(QStringLiteral("page-load")));

        const QStringList before = QDir(ScreenshotsFolder()).entryList(QDir::Files);
        auto seen = AnswerDialog(QStringLiteral("Recusar"));
        chat.Notify(QStringLiteral("PrintScreenClient"));
        QVERIFY(server.WaitForEventStarting(
            QStringLiteral("page-call sendInteractionToAttendant(\"O cliente recusou a captura de tela.\")")));
        QVERIFY(server.WaitForEventStarting(QStringLiteral("page-call enabledButton(\".screenshot-button\")")));
        QVERIFY(seen->Seen);
        QVERIFY(chat.Window->isVisible());
        QCOMPARE(server.EventsStarting(QStringLiteral("page-call notifySendPrintScreen")).size(), 0);
        QCOMPARE(server.EventsStarting(QStringLiteral("request POST /arquivo/upload")).size(), 0);
        QCOMPARE(QDir(ScreenshotsFolder()).entryList(QDir::Files), before);
    }
};

QTEST_MAIN(ChatProxyTest)
#include "chat_proxy_test.moc"
