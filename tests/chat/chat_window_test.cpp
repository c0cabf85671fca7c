// The chat window with real Chromium against a local chat service: layout and modes, the
// service root, the load events and the ways the window closes.

#include "browser_creation.h"
#include "chat_test_case.h"
#include "gui_test_main.h"
#include "nRequestHandlers_U.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QUrl>

using namespace chat_test;

class ChatWindowTest : public ChatTestCase {
    Q_OBJECT

private slots:
    void layoutAndModes();
    void browserCreatedRightAfterThePictureThenRetriedUntilTheRuntimeIsReady_data();
    void browserCreatedRightAfterThePictureThenRetriedUntilTheRuntimeIsReady();
    void pictureNeverPaintedStillGetsTheBrowser();
    void urlRootGetsHttpsWhenSchemeMissing_data();
    void urlRootGetsHttpsWhenSchemeMissing();
    void tokenizers_data();
    void tokenizers();

    void refreshArmsLoadErrorQuestionWithoutReloading();

    void loadErrorWhileWaiting_data();
    void loadErrorWhileWaiting();
    void loadErrorHandOffWhoseLogFailsSaysSoAndCloses();
    void failedParameterCheckSendsNothingToTheService();
    void everyLoadErrorInARowAsks();
    void loginPageThatNeverAnswersIsALoadError();
    void laterLoadsOfTheLoadedPageAreNotCutShort();
    void httpErrorStatusStillSwitchesToChat();
    void pageHasTheKeyboardOnceItShows();
    void closeBeforeBrowserExistsDeletesScreenshots();
    void closeRunsRatingConfirm();
    void closeRemovesALinkedScreenshotsFolderNotWhatItPointsTo();
    void closeDuringTheRatingWaitRunsNothingQueued();

private:
    // Shortens the limit of a load for one case; the shipped one comes back at its end.
    struct ShortLoadLimit {
        explicit ShortLoadLimit(int AMs) { TChromium::SetLoadTimeLimitMsForTests(AMs); }
        ~ShortLoadLimit() { TChromium::SetLoadTimeLimitMsForTests(30000); }
    };
};

namespace {

// An address that takes the connection and never answers.
struct SilentServer {
    QTcpServer Server;
    SilentServer() { Server.listen(QHostAddress::LocalHost); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(Server.serverPort()); }
};

// Returns once a timer started now has fired as often as given: a timer of the window with that
// interval, had it kept running, would have fired by then too.
void WaitForTicks(int AIntervalMs, int ATimes)
{
    QTimer timer;
    QSignalSpy ticks(&timer, &QTimer::timeout);
    timer.start(AIntervalMs);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= ATimes, kTimeoutMs);
}

} // namespace

void ChatWindowTest::layoutAndModes()
{
    FChat = std::make_unique<ChatWindow>(FService->Url());
    TnFrmChatParvilonClient& w = *FChat->Window;
    w.resize(200, 100);
    QCOMPARE(w.size(), QSize(380, 450));
    w.resize(415, 450);
    QVERIFY(w.isVisible());
    QVERIFY(FChat->InLoadingMode());
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.windowIcon().availableSizes(), (QList<QSize>{{64, 64}, {32, 32}, {24, 24}, {16, 16}}));
    auto* img2 = w.findChild<QLabel*>(QStringLiteral("img2"));
    QCOMPARE(img2->pixmap().size(), QSize(376, 439));
    QVERIFY(img2->hasScaledContents());
    QCOMPARE(img2->size(), FChat->TabPage("ts2")->size());
    auto* img1 = w.findChild<QLabel*>(QStringLiteral("img1"));
    QCOMPARE(img1->pixmap().size(), QSize(13, 13));
    QCOMPARE(img1->toolTip(), QStringLiteral("Abrir o atendimento no navegador padrão"));
    QVERIFY(FChat->TabPage("nPanelBar")->isHidden());

    QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
    QVERIFY(w.isVisible());
    QVERIFY(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(FChat->Window->FChromiumWindow->geometry(), w.rect());
    QCOMPARE(FService->Loads().size(), 1);
    QCOMPARE(FService->Loads().first(),
             QStringLiteral("/ChatWidget/Login/app7?Name=Ana&Email=ana@example.com&OrganizationCodeReference=org9"
                            "&StayConnected=false&EmptySubject=false&StartChat=false"));
}

void ChatWindowTest::browserCreatedRightAfterThePictureThenRetriedUntilTheRuntimeIsReady_data()
{
    test_support::BrowserCreationRows();
}

void ChatWindowTest::browserCreatedRightAfterThePictureThenRetriedUntilTheRuntimeIsReady()
{
    QFETCH(int, ticksWithoutRuntime);
    // Created, started and shown as the request handler does, before any event-loop pass.
    FChat = std::make_unique<ChatWindow>(FService->Url());
    TnFrmChatParvilonClient& w = *FChat->Window;
    test_support::CheckBrowserCreation(w, *w.FChromiumWindow, ticksWithoutRuntime,
                                       w.findChild<QLabel*>(QStringLiteral("img2")));
    // The waiting picture stays until the page has loaded.
    QVERIFY(FChat->InLoadingMode());
}

namespace {

// Keeps a widget from ever painting: installed after the window's own filter, it is asked first.
struct NoPaint : QObject {
    bool eventFilter(QObject*, QEvent* AEvent) override { return AEvent->type() == QEvent::Paint; }
};

} // namespace

void ChatWindowTest::pictureNeverPaintedStillGetsTheBrowser()
{
    FChat = std::make_unique<ChatWindow>(FService->Url());
    TnFrmChatParvilonClient& w = *FChat->Window;
    NoPaint noPaint;
    w.findChild<QLabel*>(QStringLiteral("img2"))->installEventFilter(&noPaint);
    auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
    QSignalSpy ticks(timer, &QTimer::timeout);
    // The window waits the usual interval for a paint that does not come, then makes the browser.
    QVERIFY(ticks.wait(kTimeoutMs));
    QVERIFY(w.FChromiumWindow->ChromiumBrowser()->Browser() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
    QCOMPARE(FService->Loads().size(), 1);
}

void ChatWindowTest::urlRootGetsHttpsWhenSchemeMissing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("root");
    QTest::newRow("no scheme") << "chat.example.com/base"
                               << "https://chat.example.com/base";
    QTest::newRow("capital HTTP with blanks around, case and slash kept") << " \tHTTP://Chat.Example.com/ "
                                                                          << "HTTP://Chat.Example.com/";
    QTest::newRow("https unchanged") << "https://chat.example.com"
                                     << "https://chat.example.com";
    QTest::newRow("empty") << ""
                           << "https://";
}

void ChatWindowTest::urlRootGetsHttpsWhenSchemeMissing()
{
    QFETCH(QString, url);
    QFETCH(QString, root);
    TnParserParameters::SetarLinhaDeComando(QStringLiteral("\"PParvilonApp\" -Url \"%1\"").arg(url));
    TnFrmChatParvilonClient w;
    QCOMPARE(w.GetUrlRoot(), root);
}

void ChatWindowTest::tokenizers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("three tokens") << "a|b|c"
                                  << "|" << QStringList{"a", "b", "c"};
    QTest::newRow("no separator: whole text") << "abc"
                                              << "|" << QStringList{"abc"};
    QTest::newRow("empty tokens between separators") << "|x||"
                                                     << "|" << QStringList{"", "x", ""};
    QTest::newRow("separator of two characters") << "a<>bb"
                                                 << "<>" << QStringList{"a", "bb"};
    QTest::newRow("empty separator: whole text") << "a|b"
                                                 << "" << QStringList{"a|b"};
}

void ChatWindowTest::tokenizers()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QStringList, tokens);
    QCOMPARE(TnFrmChatParvilonClient::PegarProximoTokenSomente(text, sep), tokens.first());
    QStringList taken;
    QString rest = text;
    do
        taken << TnFrmChatParvilonClient::PegarProximoToken(rest, sep);
    while (!rest.isEmpty());
    QCOMPARE(taken, tokens);

    int pos = 1;
    QCOMPARE(TnFrmChatParvilonClient::PegarProximoToken(text, pos, sep), tokens.first());
    QCOMPARE(pos, int(tokens.first().size() + sep.size() + 1));
}

void ChatWindowTest::refreshArmsLoadErrorQuestionWithoutReloading()
{
    ChatWindow& chat = OpenLoadedChat();
    const QString unreachable = UnreachableUrl();
    auto seen = AnswerDialog(QStringLiteral("Não"));

    // In chat mode a load error is ignored.
    QSignalSpy loads(chat.WebPage(), &QWebEnginePage::loadFinished);
    chat.RunScript(QStringLiteral("location.href = '%1/primeira';").arg(unreachable));
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, kTimeoutMs);
    QCOMPARE(loads.first().first().toBool(), false);
    chat.WebPage()->setUrl(QUrl(TnFrmChatParvilonClient::MontarUrl(true)));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Loads().size(), 2, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 2, kTimeoutMs);
    QVERIFY(!seen->Seen);

    // "Refresh" arms the question without loading the page again.
    chat.Notify(QStringLiteral("Refresh"));
    QTRY_COMPARE_WITH_TIMEOUT(chat.Received->size(), 1, kTimeoutMs);
    QCoreApplication::processEvents();
    QVERIFY(chat.Window->isVisible());
    chat.RunScript(QStringLiteral("location.href = '%1/segunda';").arg(unreachable));
    QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
    QCOMPARE(seen->Text, kLoadErrorQuestion);
    QCOMPARE(FService->Loads().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->isVisible(), kTimeoutMs);
    QVERIFY(FDefaultBrowser->Opened().isEmpty());
}

void ChatWindowTest::loadErrorWhileWaiting_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opensBrowser");
    QTest::newRow("Sim: default browser, closed without asking") << "Sim" << true;
    QTest::newRow("Não: closed, no browser") << "Não" << false;
}

void ChatWindowTest::loadErrorWhileWaiting()
{
    QFETCH(QString, answer);
    QFETCH(bool, opensBrowser);
    CreateScreenshotFile();
    auto seen = AnswerDialog(answer);
    FChat = std::make_unique<ChatWindow>(UnreachableUrl());
    FChat->Window->SetConfirmarSair(opensBrowser);
    QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!FChat->Window->isVisible(), kTimeoutMs);
    QCOMPARE(seen->Title, QStringLiteral("Brenhal Parvilon"));
    QCOMPARE(seen->Text, kLoadErrorQuestion);
    QCOMPARE(seen->Icon, QMessageBox::Critical);
    QCOMPARE(seen->Buttons, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
    if (opensBrowser)
        QTRY_COMPARE_WITH_TIMEOUT(FDefaultBrowser->Opened(), QStringList{TnFrmChatParvilonClient::MontarUrl(false)},
                                  kTimeoutMs);
    else
        QVERIFY(FDefaultBrowser->Opened().isEmpty());
}

void ChatWindowTest::loadErrorHandOffWhoseLogFailsSaysSoAndCloses()
{
    // The action log is switched on, but no "temp" folder stands under the current folder.
    const QString logSwitch = QCoreApplication::applicationDirPath() + QStringLiteral("/logar_Parvilon");
    QVERIFY(QFile(logSwitch).open(QIODevice::WriteOnly));
    QTemporaryDir workDir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    struct Restore {
        QString Key, Current;
        ~Restore()
        {
            QFile::remove(Key);
            QDir::setCurrent(Current);
        }
    } restore{logSwitch, previous};

    // The error box opens inside the question's answer, so both answers are set up first.
    auto question = AnswerDialog(QStringLiteral("Sim"));
    SeenDialog errorBox;
    QTimer errorAnswerer;
    connect(&errorAnswerer, &QTimer::timeout, this, [&errorBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->text() == kLoadErrorQuestion || errorBox.Seen)
            return;
        errorBox.Seen = true;
        errorBox.Text = box->text();
        errorBox.Icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            errorBox.Buttons << WithoutMnemonic(b->text());
        box->buttons().first()->click();
    });
    errorAnswerer.start(10);
    FChat = std::make_unique<ChatWindow>(UnreachableUrl());
    // Closing after the error asks nothing, as the hand-off would have closed.
    FChat->Window->SetConfirmarSair(true);
    QTRY_VERIFY_WITH_TIMEOUT(!FChat->Window->isVisible(), kTimeoutMs);
    QCOMPARE(question->Text, kLoadErrorQuestion);
    QVERIFY(errorBox.Seen);
    QCOMPARE(errorBox.Icon, QMessageBox::Critical);
    QVERIFY2(errorBox.Text.contains(QStringLiteral("ParvilonLog.txt")), qPrintable(errorBox.Text));
    QCOMPARE(errorBox.Buttons, QStringList{QStringLiteral("OK")});
    // The log could not say it, so the address was not handed over.
    QVERIFY(FDefaultBrowser->Opened().isEmpty());
    QVERIFY(QDir(workDir.path()).isEmpty());
}

void ChatWindowTest::failedParameterCheckSendsNothingToTheService()
{
    TnParserParameters::SetarLinhaDeComando(
        QStringLiteral("\"PParvilonApp\" -Url %1 -Name Maria").arg(FService->Url()));
    // Answered only once the hidden window's timer has had its first tick inside the box.
    bool browserCreated = true;
    auto seen = AnswerDialog(QStringLiteral("OK"), [&browserCreated] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chat = qobject_cast<TnFrmChatParvilonClient*>(w)) {
                if (chat->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive())
                    return false;
                browserCreated = chat->FChromiumWindow->ChromiumBrowser()->Browser() != nullptr;
                return true;
            }
        return false;
    });
    TnChatRequestHandler().Exec();
    QVERIFY(seen->Seen);
    QCOMPARE(seen->Text, QStringLiteral("Operação inválida"));
    QVERIFY(!browserCreated);
    QVERIFY(FService->Loads().isEmpty());
}

void ChatWindowTest::everyLoadErrorInARowAsks()
{
    // While the first question is open a second load fails; its own question shows over it.
    QSet<QMessageBox*> seenBoxes;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!seenBoxes.contains(box)) {
            seenBoxes << box;
            QCOMPARE(box->text(), kLoadErrorQuestion);
            if (seenBoxes.size() == 1) {
                FChat->WebPage()->setUrl(QUrl(UnreachableUrl()));
                return;
            }
        }
        if (seenBoxes.size() < 2)
            return;
        for (QAbstractButton* b : box->buttons())
            if (WithoutMnemonic(b->text()) == QStringLiteral("Não"))
                b->click();
    });
    answerer.start(10);
    FChat = std::make_unique<ChatWindow>(UnreachableUrl());
    QTRY_COMPARE_WITH_TIMEOUT(seenBoxes.size(), 2, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, kTimeoutMs);
    QVERIFY(!FChat->Window->isVisible());
    QVERIFY(FDefaultBrowser->Opened().isEmpty());
}

void ChatWindowTest::loginPageThatNeverAnswersIsALoadError()
{
    ShortLoadLimit limit(1000);
    SilentServer silent;
    auto seen = AnswerDialog(QStringLiteral("Não"));
    FChat = std::make_unique<ChatWindow>(silent.Url());
    QTRY_VERIFY_WITH_TIMEOUT(seen->Seen, kTimeoutMs);
    QCOMPARE(seen->Text, kLoadErrorQuestion);
    QCOMPARE(seen->Title, QStringLiteral("Brenhal Parvilon"));
    QTRY_VERIFY_WITH_TIMEOUT(!FChat->Window->isVisible(), kTimeoutMs);
    QVERIFY(FDefaultBrowser->Opened().isEmpty());
}

void ChatWindowTest::laterLoadsOfTheLoadedPageAreNotCutShort()
{
    ChatWindow& chat = OpenLoadedChat();
    ShortLoadLimit limit(500);
    SilentServer silent;
    chat.RunScript(QStringLiteral("location.href = '%1/lenta';").arg(silent.Url()));
    QTRY_VERIFY_WITH_TIMEOUT(chat.WebPage()->isLoading(), kTimeoutMs);
    WaitForTicks(500, 3);
    QVERIFY(chat.WebPage()->isLoading());
    QVERIFY(chat.InChatMode());
}

void ChatWindowTest::httpErrorStatusStillSwitchesToChat()
{
    FChat = std::make_unique<ChatWindow>(FService->Url() + QStringLiteral("/erro500"));
    QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    FChat->Notify(QStringLiteral("OnOpenCall"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{kBuildRemoteCall}, kTimeoutMs);
}

void ChatWindowTest::pageHasTheKeyboardOnceItShows()
{
    // Activated while only the waiting picture shows, as a window usually is.
    FChat = std::make_unique<ChatWindow>(FService->Url() + QStringLiteral("/"));
    FChat->Window->activateWindow();
    QVERIFY(FChat->InLoadingMode());
    QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(FChat->Window->FChromiumWindow->hasFocus(), kTimeoutMs);
}

void ChatWindowTest::closeBeforeBrowserExistsDeletesScreenshots()
{
    CreateScreenshotFile();
    FChat = std::make_unique<ChatWindow>(FService->Url());
    QVERIFY(!FChat->Window->FChromiumWindow->Initialized());
    QVERIFY(FChat->Window->close());
    QVERIFY(!FChat->Window->isVisible());
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
    // Long enough for the window's timer to have tried again with the runtime ready.
    QTRY_VERIFY_WITH_TIMEOUT(GlobalCEFApp->GlobalContextInitialized(), kTimeoutMs);
    WaitForTicks(500, 2);
    QVERIFY(!FChat->Window->FChromiumWindow->ChromiumBrowser()->Browser());
    QVERIFY(FService->Loads().isEmpty());
}

void ChatWindowTest::closeRunsRatingConfirm()
{
    ChatWindow& chat = OpenLoadedChat();
    QVERIFY(chat.Window->close());
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("rating-confirm")}, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->FChromiumWindow->Initialized(), kTimeoutMs);
}

void ChatWindowTest::closeRemovesALinkedScreenshotsFolderNotWhatItPointsTo()
{
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString stored = target.filePath(QStringLiteral("guardado.jpg"));
    QFile file(stored);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QDir().mkpath(QFileInfo(ScreenshotsFolder()).path());
    QVERIFY(QFile::link(target.path(), ScreenshotsFolder()));

    FChat = std::make_unique<ChatWindow>(FService->Url());
    QVERIFY(FChat->Window->close());
    QVERIFY(!QFileInfo(ScreenshotsFolder()).isSymLink());
    QVERIFY(!QFileInfo::exists(ScreenshotsFolder()));
    QVERIFY(QFileInfo::exists(stored));
}

void ChatWindowTest::closeDuringTheRatingWaitRunsNothingQueued()
{
    // The rating-confirm button asks for a screenshot and a file, then the page is held in a
    // synchronous request, so both requests reach the window while it waits for the click.
    QString page = QString::fromUtf8(ChatPage());
    page.replace(QStringLiteral("onclick=\"record('rating-confirm')\""),
                 QStringLiteral("onclick=\"external.Notificar('PrintScreenClient'); "
                                "external.Notificar('FileUploadClient|txt'); record('slow'); "
                                "record('rating-confirm')\""));
    ChatService service(page);
    FChat = std::make_unique<ChatWindow>(service.Url());
    QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
    TnFrmChatParvilonClient& window = *FChat->Window;
    // Any dialog shown from now on is counted and sent away.
    int dialogs = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&dialogs] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->reject();
        }
    });
    watch.start(10);
    QVERIFY(window.close());
    QCOMPARE(*FChat->Received,
             (QStringList{QStringLiteral("PrintScreenClient"), QStringLiteral("FileUploadClient|txt")}));
    QCOMPARE(service.Records(), (QStringList{QStringLiteral("slow"), QStringLiteral("rating-confirm")}));
    // Had they been queued, they would have run before this.
    bool marked = false;
    QMetaObject::invokeMethod(
        &window, [&marked] { marked = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marked, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window.FChromiumWindow->ChromiumBrowser()->Browser(), kTimeoutMs);
    QVERIFY(!window.isVisible());
    QCOMPARE(dialogs, 0);
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
}

PARVILON_GUI_TEST_MAIN(ChatWindowTest)

#include "chat_window_test.moc"
