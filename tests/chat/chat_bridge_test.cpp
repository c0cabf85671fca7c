// The page bridge with real Chromium against a local chat service: what the page sees, what
// reaches the window, the order of notifications and the effect of each action.

#include "chat_test_case.h"
#include "gui_test_main.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrl>

using namespace chat_test;

class ChatBridgeTest : public ChatTestCase {
    Q_OBJECT

private slots:
    void pageSeesNotificarReturningUndefined();
    void onlyAStringIsSent();
    void nameMustMatchExactly_data();
    void nameMustMatchExactly();
    void receiverTakesTheMessageNameWithoutBlanksAround_data();
    void receiverTakesTheMessageNameWithoutBlanksAround();
    void nextNotificationWaitsForTheQuestion();
    void onOpenCallOffersRemoteAndMakesCloseAsk();
    void closeChatWindow_data();
    void closeChatWindow();
    void nothingQueuedRunsAfterTheClose();
    void closeChatWindowWithQuery_data();
    void closeChatWindowWithQuery();
    void queryClose_data();
    void queryClose();
    void quotedFieldKeepsItsBar();
    void redirectOpensBrowserAndClosesWithoutAsking();
    void errorInActionShowsPlainBoxAndNextRuns_data();
    void errorInActionShowsPlainBoxAndNextRuns();
    void pageTextIsShownAsPlainText_data();
    void pageTextIsShownAsPlainText();
    void hugePageTextGivesABoxThatFitsTheScreen();
    void linkedScreenshotsFolderIsRefused();
    void otherOriginCannotDriveTheWindow_data();
    void otherOriginCannotDriveTheWindow();
};

void ChatBridgeTest::pageSeesNotificarReturningUndefined()
{
    ChatWindow& chat = OpenLoadedChat();
    QCOMPARE(
        chat.Evaluate(QStringLiteral("typeof external.Notificar + ' ' + typeof external.Notificar('Nada')")).toString(),
        QStringLiteral("function undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(*chat.Received, QStringList{QStringLiteral("Nada")}, kTimeoutMs);
}

void ChatBridgeTest::onlyAStringIsSent()
{
    ChatWindow& chat = OpenLoadedChat();
    const QVariant types = chat.Evaluate(
        QStringLiteral("[external.Notificar(42), external.Notificar({toString: function () { return 'OnOpenCall'; }}),"
                       " external.Notificar(null), external.Notificar(), external.Notificar(undefined),"
                       " external.Notificar('Fim', 'ignorado')].map(function (r) { return typeof r; }).join(',')"));
    QCOMPARE(types.toString(), QStringLiteral("undefined,undefined,undefined,undefined,undefined,undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(*chat.Received, QStringList{QStringLiteral("Fim")}, kTimeoutMs);
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatBridgeTest::nameMustMatchExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("other letter case") << "onopencall";
    QTest::newRow("leading blank") << " OnOpenCall";
    QTest::newRow("trailing blank") << "OnOpenCall ";
    QTest::newRow("unknown name") << "OpenCall";
    QTest::newRow("empty text") << "";
}

void ChatBridgeTest::nameMustMatchExactly()
{
    QFETCH(QString, text);
    ChatWindow& chat = OpenLoadedChat();
    chat.Notify(text);
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    // closeChat() comes from the second notification, so the first has been handled by then.
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);
    QCOMPARE(*chat.Received, (QStringList{text, QStringLiteral("CloseChatWindowWithQuery")}));
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatBridgeTest::nextNotificationWaitsForTheQuestion()
{
    ChatWindow& chat = OpenLoadedChat();
    auto received = chat.Received;
    QStringList recordsDuringDialog;
    ChatService* service = FService.get();
    // Answer only once the second notification has reached the window.
    auto seen = AnswerDialog(QStringLiteral("Yes"), [received, service, &recordsDuringDialog] {
        if (received->size() < 2)
            return false;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        recordsDuringDialog = service->Records();
        return true;
    });
    chat.RunScript(QStringLiteral("external.Notificar('QueryClose|Primeira?|notifyEvent(\"primeira\", false)');"
                                  "external.Notificar('CloseChatWindowWithQuery');"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records().size(), 2, kTimeoutMs);
    QVERIFY(seen->Seen);
    QCOMPARE(seen->Text, QStringLiteral("Primeira?"));
    QCOMPARE(recordsDuringDialog, QStringList());
    QCOMPARE(FService->Records(),
             (QStringList{QStringLiteral(R"(notifyEvent("primeira", false))"), QStringLiteral("closeChat()")}));
}

void ChatBridgeTest::receiverTakesTheMessageNameWithoutBlanksAround_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("handled");
    QTest::newRow("blanks and a tab around the name") << " Notificar\t" << true;
    QTest::newRow("other letter case") << "notificar" << false;
    QTest::newRow("another name") << "Notificar2" << false;
}

void ChatBridgeTest::receiverTakesTheMessageNameWithoutBlanksAround()
{
    QFETCH(QString, name);
    QFETCH(bool, handled);
    ChatWindow& chat = OpenLoadedChat();
    TChromium* chromium = chat.Window->FChromiumWindow->ChromiumBrowser();
    auto receive = [&](const QString& AName, const QString& AText) {
        ICefProcessMessage message = TCefProcessMessage::New(AName);
        message->SetString(0, AText);
        bool result = false;
        chromium->OnProcessMessageReceived(chromium, chromium->Browser(), TCefProcessId::PID_BROWSER, message, result);
        return result;
    };
    QCOMPARE(receive(name, QStringLiteral("OnOpenCall")), handled);
    // A marker of the exact name comes after it: once the marker's script has run, the first
    // message's page call would have run too.
    auto yes = AnswerDialog(QStringLiteral("Yes"));
    QVERIFY(receive(QStringLiteral("Notificar"), QStringLiteral("QueryClose|Marca?|record('marca')")));
    QTRY_VERIFY_WITH_TIMEOUT(FService->Records().contains(QStringLiteral("marca")), kTimeoutMs);
    QCOMPARE(FService->Records(),
             handled ? QStringList({kBuildRemoteCall, QStringLiteral("marca")}) : QStringList{QStringLiteral("marca")});
}

void ChatBridgeTest::onOpenCallOffersRemoteAndMakesCloseAsk()
{
    ChatWindow& chat = OpenLoadedChat();
    CreateScreenshotFile();
    chat.Notify(QStringLiteral("OnOpenCall"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{kBuildRemoteCall}, kTimeoutMs);
    QVERIFY(chat.Window->ConfirmarSair());

    auto no = AnswerDialog(QStringLiteral("No"));
    QVERIFY(!chat.Window->close());
    QVERIFY(no->Seen);
    QCOMPARE(no->Text, kLeaveQuestion);
    QCOMPARE(no->Icon, QMessageBox::Warning);
    QCOMPARE(no->Buttons.size(), 2);
    QVERIFY(chat.Window->isVisible());
    QVERIFY(chat.Window->FChromiumWindow->Initialized());
    QVERIFY(QFile::exists(ScreenshotsFolder() + QStringLiteral("/captura.jpg")));

    auto yes = AnswerDialog(QStringLiteral("Yes"));
    QVERIFY(chat.Window->close());
    QVERIFY(yes->Seen);
    QVERIFY(!chat.Window->isVisible());
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
}

void ChatBridgeTest::closeChatWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("callOpen");
    QTest::newRow("three fields: silent") << "CloseChatWindow|Aviso|Fim" << false << false;
    QTest::newRow("three fields while a call is open: no question") << "CloseChatWindow|Aviso|Fim" << false << true;
    QTest::newRow("name alone: silent") << "CloseChatWindow" << false << false;
    QTest::newRow("four fields, last empty: notice first") << "CloseChatWindow|Aviso|Fim|" << true << true;
}

void ChatBridgeTest::closeChatWindow()
{
    QFETCH(QString, text);
    QFETCH(bool, notice);
    QFETCH(bool, callOpen);
    ChatWindow& chat = OpenLoadedChat();
    chat.Window->SetConfirmarSair(callOpen);
    std::shared_ptr<SeenDialog> seen;
    bool visibleDuringNotice = false;
    TnFrmChatParvilonClient* window = chat.Window.get();
    if (notice)
        seen = AnswerDialog(QStringLiteral("OK"), [window, &visibleDuringNotice] {
            visibleDuringNotice = window->isVisible();
            return true;
        });
    chat.Notify(text);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->isVisible(), kTimeoutMs);
    if (notice) {
        QVERIFY(seen->Seen);
        QCOMPARE(seen->Title, QStringLiteral("Aviso"));
        QCOMPARE(seen->Text, QStringLiteral("Fim"));
        QCOMPARE(seen->Icon, QMessageBox::Information);
        QCOMPARE(seen->Buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(visibleDuringNotice);
    }
}

void ChatBridgeTest::nothingQueuedRunsAfterTheClose()
{
    ChatWindow& chat = OpenLoadedChat();
    // A screenshot hides the window and shows it again.
    struct CountShows : QObject {
        int Shows = 0;
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            Shows += AEvent->type() == QEvent::Show;
            return false;
        }
    } shows;
    chat.Window->installEventFilter(&shows);
    // The screenshot request waits behind the closing notice.
    auto received = chat.Received;
    auto notice = AnswerDialog(QStringLiteral("OK"), [received] { return received->size() == 2; });
    chat.RunScript(
        QStringLiteral("external.Notificar('CloseChatWindow|Aviso|Fim|'); external.Notificar('PrintScreenClient');"));
    QTRY_VERIFY_WITH_TIMEOUT(notice->Seen && !QApplication::activeModalWidget(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->FChromiumWindow->ChromiumBrowser()->Browser(), kTimeoutMs);
    // Had the screenshot been run, it would have been before this.
    bool marker = false;
    QMetaObject::invokeMethod(
        chat.Window.get(), [&marker] { marker = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marker, kTimeoutMs);
    QVERIFY(!chat.Window->isVisible());
    QCOMPARE(shows.Shows, 0);
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
    chat.Window->removeEventFilter(&shows);
}

void ChatBridgeTest::closeChatWindowWithQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("closeCount");
    QTest::newRow("no question: at once") << "CloseChatWindowWithQuery"
                                          << "" << 1;
    QTest::newRow("question answered Yes") << "CloseChatWindowWithQuery|Encerrar?"
                                           << "Yes" << 1;
    QTest::newRow("question answered No") << "CloseChatWindowWithQuery|Encerrar?"
                                          << "No" << 0;
}

void ChatBridgeTest::closeChatWindowWithQuery()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(int, closeCount);
    ChatWindow& chat = OpenLoadedChat();
    std::shared_ptr<SeenDialog> seen;
    if (!answer.isEmpty())
        seen = AnswerDialog(answer);
    chat.Notify(text);
    chat.Notify(QStringLiteral("QueryClose|Marca?|notifyEvent(\"marca\", false)"));
    // Answers the second box only: without the wait, its timer could take the first box too.
    auto marker = AnswerDialog(QStringLiteral("Yes"), [seen] { return !seen || seen->Seen; });
    QTRY_VERIFY_WITH_TIMEOUT(FService->Records().contains(QStringLiteral(R"(notifyEvent("marca", false))")),
                             kTimeoutMs);
    QCOMPARE(FService->Records().count(QStringLiteral("closeChat()")), closeCount);
    if (seen) {
        QCOMPARE(seen->Text, QStringLiteral("Encerrar?"));
        QCOMPARE(seen->Icon, QMessageBox::Question);
    }
    QVERIFY(chat.Window->isVisible());
}

void ChatBridgeTest::queryClose_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("Yes runs the script unchanged")
        << "Yes" << QStringList{R"(notifyEvent("sim", true))", "closeChat()"};
    QTest::newRow("No runs nothing") << "No" << QStringList{"closeChat()"};
}

void ChatBridgeTest::queryClose()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, records);
    ChatWindow& chat = OpenLoadedChat();
    auto seen = AnswerDialog(answer);
    chat.Notify(QStringLiteral("QueryClose|Deseja sair?|notifyEvent(\"sim\", true)"));
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_VERIFY_WITH_TIMEOUT(FService->Records().contains(QStringLiteral("closeChat()")), kTimeoutMs);
    QCOMPARE(FService->Records(), records);
    QCOMPARE(seen->Text, QStringLiteral("Deseja sair?"));
    QCOMPARE(seen->Icon, QMessageBox::Warning);
    QVERIFY(chat.Window->isVisible());
}

void ChatBridgeTest::quotedFieldKeepsItsBar()
{
    ChatWindow& chat = OpenLoadedChat();
    auto seen = AnswerDialog(QStringLiteral("Yes"));
    chat.Notify(QStringLiteral("QueryClose|\"Sair | agora?\"|closeChat()"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);
    QCOMPARE(seen->Text, QStringLiteral("Sair | agora?"));
}

void ChatBridgeTest::redirectOpensBrowserAndClosesWithoutAsking()
{
    ChatWindow& chat = OpenLoadedChat();
    chat.Window->SetConfirmarSair(true);
    chat.Notify(QStringLiteral("RedirectToBrowserAndClose"));
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->isVisible(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(FDefaultBrowser->Opened(), QStringList{TnFrmChatParvilonClient::MontarUrl(false)},
                              kTimeoutMs);
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatBridgeTest::errorInActionShowsPlainBoxAndNextRuns_data()
{
    QTest::addColumn<QString>("notification");
    QTest::addColumn<bool>("blockLog");
    QTest::addColumn<QString>("file");
    // A file where the screenshots folder belongs: the screenshot cannot be stored.
    QTest::newRow("screenshot") << "PrintScreenClient" << false << ScreenshotsFolder() + "/ScreenShot_";
    // The action log is on and a file stands where its folder belongs: the hand-off to the
    // browser stops at its log entry.
    QTest::newRow("hand-off to the browser") << "RedirectToBrowserAndClose" << true << "temp/ParvilonLog.txt";
}

// The action's error is shown as it is, in the plain box; the page is told nothing and the
// next notification runs.
void ChatBridgeTest::errorInActionShowsPlainBoxAndNextRuns()
{
    QFETCH(QString, notification);
    QFETCH(bool, blockLog);
    QFETCH(QString, file);
    ChatWindow& chat = OpenLoadedChat();
    QDir().mkpath(QFileInfo(ScreenshotsFolder()).path());
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    const QString previous = QDir::currentPath();
    const QString logSwitch = QCoreApplication::applicationDirPath() + QStringLiteral("/logar_Parvilon");
    const auto undo = qScopeGuard([&] {
        QFile::remove(ScreenshotsFolder());
        QFile::remove(logSwitch);
        QDir::setCurrent(previous);
    });
    const QString blockedPath = blockLog ? workDir.filePath(QStringLiteral("temp")) : ScreenshotsFolder();
    QFile blocker(blockedPath);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    if (blockLog) {
        QFile switchFile(logSwitch);
        QVERIFY(switchFile.open(QIODevice::WriteOnly));
        QVERIFY(QDir::setCurrent(workDir.path()));
    }

    auto seen = AnswerDialog(QStringLiteral("OK"));
    chat.Notify(notification);
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);
    QVERIFY(seen->Seen);
    QCOMPARE(seen->Icon, QMessageBox::NoIcon);
    QCOMPARE(seen->Buttons, QStringList{QStringLiteral("OK")});
    // The write's own message: the file it could not write, then the system's reason.
    QVERIFY2(seen->Text.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"")), qPrintable(seen->Text));
    QVERIFY2(QDir::cleanPath(seen->Text.section(u'"', 1, 1)).startsWith(file), qPrintable(seen->Text));
    QVERIFY2(seen->Text.section(u'"', 2).startsWith(QStringLiteral(": ")), qPrintable(seen->Text));
    QCOMPARE(FDefaultBrowser->Opened(), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(chat.Window->isVisible(), kTimeoutMs);
}

void ChatBridgeTest::pageTextIsShownAsPlainText_data()
{
    const QString markup = QStringLiteral("<b>Atenção</b> <a href=\"file:///etc/passwd\">abrir</a>");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::newRow("notice") << "CloseChatWindow|Aviso|" + markup + "|"
                            << "OK";
    QTest::newRow("question of QueryClose") << "QueryClose|" + markup + "|closeChat()"
                                            << "No";
    QTest::newRow("question of CloseChatWindowWithQuery") << "CloseChatWindowWithQuery|" + markup << "No";
}

void ChatBridgeTest::pageTextIsShownAsPlainText()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    ChatWindow& chat = OpenLoadedChat();
    auto seen = AnswerDialog(answer);
    chat.Notify(text);
    QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
    QVERIFY(Qt::mightBeRichText(seen->Text));
    QVERIFY(seen->Text.contains(QStringLiteral("<a href=\"file:///etc/passwd\">abrir</a>")));
    QCOMPARE(seen->Format, Qt::PlainText);
}

// 1 MiB of text from the page: the box comes, cut, and no taller than the screen.
void ChatBridgeTest::hugePageTextGivesABoxThatFitsTheScreen()
{
    ChatWindow& chat = OpenLoadedChat();
    auto seen = AnswerDialog(QStringLiteral("No"));
    chat.RunScript(QStringLiteral("external.Notificar('QueryClose|' + 'linha\\n'.repeat(174763) + '|closeChat()');"));
    QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
    QVERIFY(seen->Text.startsWith(QStringLiteral("linha\nlinha\n")));
    QVERIFY(seen->Text.endsWith(QStringLiteral("…")));
    QVERIFY(seen->Text.size() <= 2001);
    QVERIFY2(seen->Frame.height() <= seen->Screen.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(seen->Frame.height()).arg(seen->Screen.height())));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kTimeoutMs);
}

// A link where the screenshots folder belongs: the usual error box, and nothing is written
// where the link points.
void ChatBridgeTest::linkedScreenshotsFolderIsRefused()
{
    ChatWindow& chat = OpenLoadedChat();
    QTemporaryDir foreignDir;
    QVERIFY(foreignDir.isValid());
    QDir(ScreenshotsFolder()).removeRecursively();
    QDir().mkpath(QFileInfo(ScreenshotsFolder()).path());
    QVERIFY(QFile::link(foreignDir.path(), ScreenshotsFolder()));
    const auto removeLink = qScopeGuard([] { QFile::remove(ScreenshotsFolder()); });

    auto seen = AnswerDialog(QStringLiteral("OK"));
    chat.Notify(QStringLiteral("PrintScreenClient"));
    QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
    QVERIFY2(seen->Text.startsWith(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(seen->Text));
    QVERIFY2(seen->Text.endsWith(nTextoOs::DeOs(os::symbolicLinkRefusal())), qPrintable(seen->Text));
    QCOMPARE(QDir(foreignDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(chat.Window->isVisible(), kTimeoutMs);
}

void ChatBridgeTest::otherOriginCannotDriveTheWindow_data()
{
    QTest::addColumn<bool>("asSubFrame");
    QTest::newRow("top document reached by navigation") << false;
    QTest::newRow("sub-frame of the chat page") << true;
}

// The other origin is the same kind of server on another port; its page sends what would close
// the window, reach the attendant's host and write a screenshot, then records that it did.
void ChatBridgeTest::otherOriginCannotDriveTheWindow()
{
    QFETCH(bool, asSubFrame);
    ChatService otherService(QStringLiteral(R"HTML(<!doctype html><html><body><script>
external.Notificar('RedirectToBrowserAndClose');
external.Notificar('ConnectRemoteAttendantListening|127.0.0.1:5500|real');
external.Notificar('PrintScreenClient');
var x = new XMLHttpRequest(); x.open('POST', '/record', false); x.send('feito');
</script></body></html>)HTML"));
    const QString otherPage = otherService.Url() + QStringLiteral("/ChatWidget/Login/outra");
    ChatWindow& chat = OpenLoadedChat();
    QSignalSpy loads(chat.WebPage(), &QWebEnginePage::loadFinished);
    if (asSubFrame) {
        chat.RunScript(QStringLiteral("var f = document.createElement('iframe'); f.src = '%1';"
                                      " document.body.appendChild(f);")
                           .arg(otherPage));
        QTRY_COMPARE_WITH_TIMEOUT(otherService.Records(), QStringList{QStringLiteral("feito")}, kTimeoutMs);
    } else {
        chat.RunScript(QStringLiteral("location.href = '%1';").arg(otherPage));
        QTRY_COMPARE_WITH_TIMEOUT(otherService.Records(), QStringList{QStringLiteral("feito")}, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, kTimeoutMs);
        // Back on the service, whose page drives the window again.
        chat.RunScript(QStringLiteral("location.href = '%1';").arg(TnFrmChatParvilonClient::MontarUrl(true)));
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 2, kTimeoutMs);
    }
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);

    QCOMPARE(*chat.Received, QStringList{QStringLiteral("CloseChatWindowWithQuery")});
    QVERIFY(chat.Window->isVisible());
    QVERIFY(chat.Window->FChromiumWindow->Initialized());
    QCOMPARE(FDefaultBrowser->Opened(), QStringList());
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

PARVILON_GUI_TEST_MAIN(ChatBridgeTest)

#include "chat_bridge_test.moc"
