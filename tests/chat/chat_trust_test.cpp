// What documents other than the service's own can do in the chat window, with real Chromium,
// real clicks and a fake desktop handler: reach the desktop with an address, use the bridge,
// hold the window with dialogs, close the browser, or keep the bridge away with a navigation
// that never arrives.

#include "chat_test_case.h"
#include "fake_default_browser.h"
#include "gui_test_main.h"

#include "cef_bridge_gate.h"

#include <QTcpServer>
#include <QUrlQuery>
#include <QWebEngineView>

using namespace chat_test;

namespace {

// A site: the chat login page, a page of two links filling the top and the bottom half, a page
// with a frame in the top half and a link below, a sandboxed page that tries the bridge, and
// the record its pages post to.
class Site {
public:
    Site()
    {
        FServer.Get(R"(/ChatWidget/Login/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<!doctype html><title>chat</title><body>chat</body>", "text/html");
        });
        FServer.Get("/links", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page(Link(req, "href", Param(req, "target"), "cima", "0")
                                     + Link(req, "sentinela", "_blank", "baixo", "50%"),
                                 "document.title = 'pronta';"),
                            "text/html");
        });
        FServer.Get("/quadro", [](const httplib::Request& req, httplib::Response& res) {
            const std::string src = req.get_param_value("src");
            res.set_content(Page("<iframe onload=\"document.title = 'pronta'\" src=\"" + src
                                     + "\" style=\"position:fixed;left:0;top:0;width:100%;height:50%;border:0\">"
                                       "</iframe>"
                                     + Link(req, "sentinela", "_blank", "baixo", "50%"),
                                 "addEventListener('message', function (e) { document.title = e.data; });"),
                            "text/html");
        });
        FServer.Get("/sandbox", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Security-Policy", "sandbox allow-scripts");
            res.set_content(Page("", req.get_param_value("script")), "text/html");
        });
        FServer.Get("/script", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page("", req.get_param_value("script")), "text/html");
        });
        FServer.Post("/record", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(FMutex);
            FRecords << QString::fromStdString(req.body);
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_content("ok", "text/plain");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    ~Site()
    {
        FServer.stop();
        FThread.join();
    }

    QString Url(const QString& APath = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(FPort) + APath;
    }
    QStringList Records() const
    {
        std::lock_guard lock(FMutex);
        return FRecords;
    }

private:
    // A link filling a horizontal half; a click on it reports itself, in a frame to the parent.
    static std::string Param(const httplib::Request& req, const char* AName)
    {
        return req.has_param(AName) ? req.get_param_value(AName) : std::string();
    }
    static std::string Link(const httplib::Request& req, const char* AHref, const std::string& target,
                            const char* ALabel, const char* ATop)
    {
        if (!req.has_param(AHref))
            return {};
        return "<a id=\"" + std::string(ALabel) + "\" href=\"" + req.get_param_value(AHref) + "\""
            + (target.empty() ? "" : " target=\"" + target + "\"") + " onclick=\"" + Param(req, "acao")
            + "; if (window.top === window) document.title = 'clicado'; else parent.postMessage('clicado', '*');\""
              " style=\"position:fixed;left:0;width:100%;height:"
            + (req.has_param("quadro") ? "100%" : "50%") + ";top:" + ATop + "\">" + ALabel + "</a>";
    }
    static std::string Page(const std::string& ABody, const std::string& AScript)
    {
        return "<!doctype html><html><head><meta charset=\"utf-8\"><script>"
               "function record(t) { var x = new XMLHttpRequest(); x.open('POST', '/record', false); x.send(t); }"
            + AScript + "</script></head><body style=\"margin:0\">" + ABody + "</body></html>";
    }

    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    QStringList FRecords;
};

QString Query(const QList<QPair<QString, QString>>& AItems)
{
    QUrlQuery q;
    for (const auto& [key, value] : AItems)
        q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return q.toString(QUrl::FullyEncoded);
}

const QString kSentinel = QStringLiteral("http://example.invalid/link-do-atendente");

} // namespace

class ChatTrustTest : public ChatTestCase {
    Q_OBJECT

private slots:
    void addressesReachTheDesktopOnlyFromTheService_data();
    void addressesReachTheDesktopOnlyFromTheService();
    void documentsNotTheServicesGetNoChannel_data();
    void documentsNotTheServicesGetNoChannel();
    void dialogsOfOtherDocumentsAreRefused_data();
    void dialogsOfOtherDocumentsAreRefused();
    void windowCloseOnlyForTheService_data();
    void windowCloseOnlyForTheService();
    void stalledNavigationGivesTheBridgeBack();

private:
    ChatWindow& Open();
    void Go(const QString& AUrl, const QString& ATitle = QStringLiteral("pronta"));
    void Click(bool ATop);
    void ClickUntilSeen();
    QString Title() { return FChat->Evaluate(QStringLiteral("document.title")).toString(); }

    // The desktop's handlers for addresses; each line is a handler's name and its arguments.
    std::unique_ptr<test_support::FakeDefaultBrowser> FHandlers;
    std::unique_ptr<Site> FServiceSite;
    std::unique_ptr<Site> FForeignSite;
};

// The base's start of the run comes first: these fakes then stand before its default browser.
ChatWindow& ChatTrustTest::Open()
{
    if (!FHandlers) {
        FHandlers = std::make_unique<test_support::FakeDefaultBrowser>(
            QStringList{QStringLiteral("xdg-open"), QStringLiteral("xdg-email")}, true);
        FServiceSite = std::make_unique<Site>();
        FForeignSite = std::make_unique<Site>();
    }
    FHandlers->Clear();
    FChat = std::make_unique<ChatWindow>(FServiceSite->Url());
    [this] { QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs); }();
    return *FChat;
}

void ChatTrustTest::Go(const QString& AUrl, const QString& ATitle)
{
    // Replaced, not added to the history: the engine lets a script close only a window of one entry.
    FChat->RunScript(QStringLiteral("location.replace(%1);").arg(ChatWindow::Literal(AUrl)));
    QTRY_COMPARE_WITH_TIMEOUT(Title(), ATitle, kTimeoutMs);
}

// A real click of the mouse, in the middle of the top or the bottom half of the page.
void ChatTrustTest::Click(bool ATop)
{
    QWidget* target = FChat->Window->FChromiumWindow->ChromiumBrowser()->Browser()->View()->focusProxy();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() * (ATop ? 1 : 3) / 4));
}

// The link in the top half, clicked until the page has seen the click: a frame just loaded may
// not take input yet.
void ChatTrustTest::ClickUntilSeen()
{
    const bool seen = QTest::qWaitFor(
        [this] {
            FChat->Evaluate(QStringLiteral("document.title = 'esperando'"));
            Click(true);
            // Time for this click to be seen before the next one.
            return QTest::qWaitFor([this] { return Title() == QLatin1String("clicado"); }, 1000);
        },
        kTimeoutMs);
    QVERIFY2(seen, "the page never saw the click");
}

void ChatTrustTest::addressesReachTheDesktopOnlyFromTheService_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("target");
    const QStringList addresses{QStringLiteral("ftp://127.0.0.1/arquivo"),
                                QStringLiteral("smb://127.0.0.1/c$"),
                                QStringLiteral("search-ms:query=senha&crumb=location:\\\\127.0.0.1\\c$"),
                                QStringLiteral("ms-msdt:-id PCWDiagnostic"),
                                QStringLiteral("vnc://127.0.0.1:5900"),
                                QStringLiteral("ssh://root@127.0.0.1"),
                                QStringLiteral("tel:+5511999999999"),
                                QStringLiteral("mailto:ana@example.com"),
                                QStringLiteral("parvilon-inventado:abc")};
    for (const char* where : {"foreign page", "cross-origin frame", "service page"})
        for (const QString& address : addresses)
            QTest::addRow("%s, %s", where, qPrintable(address.section(u':', 0, 0)))
                << QString::fromLatin1(where) << address << QString();
    // A link that asks for a new window opens in the default browser only from the service.
    QTest::newRow("foreign page, http in a new window") << "foreign page"
                                                        << "http://example.invalid/alheio"
                                                        << "_blank";
    QTest::newRow("cross-origin frame, http in a new window") << "cross-origin frame"
                                                              << "http://example.invalid/alheio"
                                                              << "_blank";
}

// Each case ends with a click on the service's own link to a new window, which must reach the
// default browser exactly once, and alone: anything the first click had handed to the desktop
// would have come before it.
void ChatTrustTest::addressesReachTheDesktopOnlyFromTheService()
{
    QFETCH(QString, where);
    QFETCH(QString, address);
    QFETCH(QString, target);
    Open();
    const QString links =
        QStringLiteral("/links?") + Query({{QStringLiteral("href"), address}, {QStringLiteral("target"), target}});
    const QString sentinel = Query({{QStringLiteral("sentinela"), kSentinel}, {QStringLiteral("s"), QString()}});
    const QString back = QStringLiteral("/links?href=%23&") + sentinel;
    if (where == QLatin1String("foreign page")) {
        Go(FForeignSite->Url(links));
    } else if (where == QLatin1String("cross-origin frame")) {
        Go(FServiceSite->Url(QStringLiteral("/quadro?")
                             + Query({{QStringLiteral("src"), FForeignSite->Url(links + QStringLiteral("&quadro=1"))}})
                             + u'&' + sentinel));
    } else {
        Go(FServiceSite->Url(links + u'&' + sentinel));
    }
    ClickUntilSeen();
    if (where == QLatin1String("foreign page")) {
        Go(FServiceSite->Url(back));
        ClickUntilSeen();
    }
    Click(false);
    QTRY_COMPARE_WITH_TIMEOUT(FHandlers->Opened(), QStringList{QStringLiteral("xdg-open ") + kSentinel}, kTimeoutMs);
}

void ChatTrustTest::documentsNotTheServicesGetNoChannel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("sandboxed document at the service's address") << "/sandbox" << false;
    QTest::newRow("foreign top document") << "/script" << true;
}

// The document tries everything that would reach the desktop, reports what it could see, and
// the launcher then tries to run a script in it; back on the service, the bridge works and
// nothing of the other document's has run.
void ChatTrustTest::documentsNotTheServicesGetNoChannel()
{
    QFETCH(QString, path);
    QFETCH(bool, foreign);
    Site& site = foreign ? *FForeignSite : *FServiceSite;
    const QString script =
        QStringLiteral("external.Notificar('RedirectToBrowserAndClose');"
                       "external.Notificar('ConnectRemoteAttendantListening|127.0.0.1:5500|real');"
                       "external.Notificar('PrintScreenClient');"
                       "try { __cefNative('external', 'Notificar', [['string', 'OnReceiveMessage']]); } catch (e) { }"
                       "document.dispatchEvent(new CustomEvent('cef-native-call', { detail: JSON.stringify("
                       "  ['external', 'Notificar', [['string', 'OnOpenCall']]]) }));"
                       "record('origem ' + self.origin + ', qt ' + typeof qt + ', cefPost ' + typeof window.__cefPost);"
                       "document.title = 'feito';");
    ChatWindow& chat = Open();
    const int before = site.Records().size();
    Go(site.Url(path + u'?' + Query({{QStringLiteral("script"), script}})), QStringLiteral("feito"));
    QTRY_COMPARE_WITH_TIMEOUT(site.Records().size(), before + 1, kTimeoutMs);
    QCOMPARE(site.Records().last(),
             QStringLiteral("origem %1, qt undefined, cefPost undefined")
                 .arg(foreign ? FForeignSite->Url() : QStringLiteral("null")));
    TnParvilonUtils::ExecCommandJS(chat.Window->FChromiumWindow, QStringLiteral("record('script do launcher')"));

    Go(FServiceSite->Url(QStringLiteral("/script?")
                         + Query({{QStringLiteral("script"), QStringLiteral("document.title = 'servico';")}})),
       QStringLiteral("servico"));
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery|Fechar?"));
    auto no = AnswerDialog(QStringLiteral("No"));
    QTRY_VERIFY_WITH_TIMEOUT(no->Seen, kTimeoutMs);
    QCOMPARE(*chat.Received, QStringList{QStringLiteral("CloseChatWindowWithQuery|Fechar?")});
    QCOMPARE(site.Records().size(), before + 1);
    QVERIFY(chat.Window->isVisible());
    QVERIFY(!chat.Window->ConfirmarSair());
    QCOMPARE(FHandlers->Opened(), QStringList());
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
}

void ChatTrustTest::dialogsOfOtherDocumentsAreRefused_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("shown");
    QTest::newRow("alert") << "alert('preso')"
                           << "undefined";
    QTest::newRow("confirm") << "confirm('preso')"
                             << "false";
    QTest::newRow("prompt") << "prompt('preso', 'x')"
                            << "null";
}

// A page of another origin asks for a dialog in a loop: none shows, it hears the refusal, and
// the window closes at the first request. The service's own dialog still shows.
void ChatTrustTest::dialogsOfOtherDocumentsAreRefused()
{
    QFETCH(QString, dialog);
    QFETCH(QString, shown);
    ChatWindow& chat = Open();
    auto own = AnswerDialog(QStringLiteral("OK"));
    chat.RunScript(QStringLiteral("alert('do servico')"));
    QTRY_VERIFY_WITH_TIMEOUT(own->Seen, kTimeoutMs);
    QVERIFY(own->Text.contains(QStringLiteral("do servico")));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, kTimeoutMs);

    const QString script = QStringLiteral("var vezes = 0; var laco = setInterval(function () { var r = %1;"
                                          " document.title = (++vezes) + ' ' + String(r);"
                                          " if (vezes === 20) clearInterval(laco); }, 0);")
                               .arg(dialog);
    chat.RunScript(QStringLiteral("location.href = %1;")
                       .arg(ChatWindow::Literal(FForeignSite->Url(QStringLiteral("/script?")
                                                                  + Query({{QStringLiteral("script"), script}})))));
    QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("20 ") + shown, kTimeoutMs);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(chat.Window->close());
    QVERIFY(!chat.Window->isVisible());
}

void ChatTrustTest::windowCloseOnlyForTheService_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("closes");
    QTest::newRow("foreign page") << "foreign page" << false;
    QTest::newRow("cross-origin frame the user clicked") << "cross-origin frame" << false;
    QTest::newRow("the service's page") << "service page" << true;
}

void ChatTrustTest::windowCloseOnlyForTheService()
{
    QFETCH(QString, where);
    QFETCH(bool, closes);
    ChatWindow& chat = Open();
    const QString closeLink = QStringLiteral("/links?")
        + Query({{QStringLiteral("href"), QStringLiteral("#")},
                 {QStringLiteral("acao"), QStringLiteral("record('fechou'); window.top.close()")}});
    if (where == QLatin1String("foreign page")) {
        Go(FForeignSite->Url(closeLink));
    } else if (where == QLatin1String("cross-origin frame")) {
        Go(FServiceSite->Url(
            QStringLiteral("/quadro?")
            + Query({{QStringLiteral("src"), FForeignSite->Url(closeLink + QStringLiteral("&quadro=1"))}})));
    } else {
        Go(FServiceSite->Url(closeLink));
    }
    Site& site = where == QLatin1String("service page") ? *FServiceSite : *FForeignSite;
    const int before = site.Records().size();
    if (closes)
        Click(true);
    else
        ClickUntilSeen();
    QTRY_VERIFY_WITH_TIMEOUT(site.Records().size() > before, kTimeoutMs);
    if (closes) {
        QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->FChromiumWindow->Initialized(), kTimeoutMs);
        return;
    }
    // The answer to the close request would have come before the launcher's next script runs.
    if (where == QLatin1String("foreign page"))
        Go(FServiceSite->Url(QStringLiteral("/links?s")), QStringLiteral("pronta"));
    const int records = FServiceSite->Records().size();
    TnParvilonUtils::ExecCommandJS(chat.Window->FChromiumWindow, QStringLiteral("record('ainda aberto')"));
    QTRY_COMPARE_WITH_TIMEOUT(FServiceSite->Records().size(), records + 1, kTimeoutMs);
    QCOMPARE(FServiceSite->Records().last(), QStringLiteral("ainda aberto"));
    QVERIFY(chat.Window->FChromiumWindow->Initialized());
}

// The other origin takes the connection and never answers. Until the navigation is stopped the
// bridge is held; then the service's page, still shown, drives the window again, without a
// load-error question.
void ChatTrustTest::stalledNavigationGivesTheBridgeBack()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    ChatWindow& chat = Open();
    Go(FServiceSite->Url(QStringLiteral("/links?s")));
    chat.RunScript(QStringLiteral("location.href = 'http://127.0.0.1:%1/nunca';").arg(silent.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kTimeoutMs);
    chat.Notify(QStringLiteral("OnReceiveMessage"));
    QTimer repeater;
    QObject::connect(&repeater, &QTimer::timeout, [&chat] { chat.Notify(QStringLiteral("CloseChatWindowWithQuery")); });
    repeater.start(500);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Received->isEmpty(), TCefBridgeGate::CrossingLimitMs() + kTimeoutMs);
    repeater.stop();
    QCOMPARE(chat.Received->first(), QStringLiteral("CloseChatWindowWithQuery"));
    QCOMPARE(chat.Window->FChromiumWindow->ChromiumBrowser()->Browser()->GetMainFrame()->GetUrl(),
             FServiceSite->Url(QStringLiteral("/links?s")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

PARVILON_GUI_TEST_MAIN(ChatTrustTest)

#include "chat_trust_test.moc"
