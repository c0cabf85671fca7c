// The development chat page in real Chromium: its buttons send the launcher's notifications and
// its functions, called as the launcher calls them, show their effect and land in the event log.

#include "devserver_fixture.h"
#include "gui_test_main.h"
#include "run_javascript.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtTest>

#include <unistd.h>

using test_support::DevServer;

namespace {

// Stands in for the launcher's bridge: what the page passes to external.Notificar is kept in
// window.sentToLauncher.
const char* const kBridgeStandIn = "var external = {}; window.sentToLauncher = [];"
                                   "external.Notificar = function(a) { window.sentToLauncher.push(a); };";

} // namespace

class DevServerPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server.Start()); }
    void init() { QVERIFY(server.ClearEvents()); }
    void cleanup()
    {
        attendant.reset();
        page.reset();
    }

    void everyNotificationHasAButton_data();
    void everyNotificationHasAButton();
    void remoteButtonsSendTheConnectRequest();
    void pageFunctionsShowAndRecordTheirEffect_data();
    void pageFunctionsShowAndRecordTheirEffect();
    void withoutTheBridgeNothingIsSentAndThePageSaysSo();
    void latestNoticeShowsInTheChatWindowsSize_data();
    void latestNoticeShowsInTheChatWindowsSize();
    void headerGreetsTheUserAndKeepsTheRawViewBehindDetails();
    void attendantPageDrivesTheChatPageLive();

private:
    // Loads the chat page of login `login`; each login is a chat of its own at the service.
    bool load(bool withBridge, const QString& login = "42");
    // Opens the attendant's page with `chat` selected.
    bool openAttendant(const QString& chat);
    QVariant run(const QString& script) { return runIn(*page, script); }
    // Shows the page in `view` at the size of the chat window's client area; true once it shows.
    bool showInChatWindow(QWebEngineView& view)
    {
        view.setPage(page.get());
        view.resize(384, 421);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    static QVariant runIn(QWebEnginePage& target, const QString& script);

    DevServer server;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEnginePage> page;
    std::unique_ptr<QWebEngineProfile> attendantProfile;
    std::unique_ptr<QWebEnginePage> attendant;
};

bool DevServerPageTest::load(bool withBridge, const QString& login)
{
    page.reset();
    profile = std::make_unique<QWebEngineProfile>();
    if (withBridge) {
        QWebEngineScript bridge;
        bridge.setSourceCode(kBridgeStandIn);
        bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
        bridge.setWorldId(QWebEngineScript::MainWorld);
        profile->scripts()->insert(bridge);
    }
    page = std::make_unique<QWebEnginePage>(profile.get());
    QSignalSpy loaded(page.get(), &QWebEnginePage::loadFinished);
    page->load(server.UrlOf("/ChatWidget/Login/" + login
                            + "?Name=Ana&Email=ana@example.com&OrganizationCodeReference=9"
                              "&StayConnected=false&EmptySubject=false&StartChat=false"));
    if (!loaded.wait(30000) || !loaded.first().first().toBool())
        return false;
    const QString started = "page-load /ChatWidget/Login/" + login
        + "?Name=Ana&Email=ana@example.com"
          "&OrganizationCodeReference=9&StayConnected=false&EmptySubject=false&StartChat=false";
    return server.WaitForEvent(started, 20000);
}

bool DevServerPageTest::openAttendant(const QString& chat)
{
    attendantProfile = std::make_unique<QWebEngineProfile>();
    attendant = std::make_unique<QWebEnginePage>(attendantProfile.get());
    QSignalSpy loaded(attendant.get(), &QWebEnginePage::loadFinished);
    attendant->load(server.UrlOf("/atendente#" + QString::fromLatin1(QUrl::toPercentEncoding(chat))));
    return loaded.wait(30000) && loaded.first().first().toBool();
}

QVariant DevServerPageTest::runIn(QWebEnginePage& target, const QString& script)
{
    return test_support::runJavaScriptAndWait(target, script).value_or(QVariant());
}

void DevServerPageTest::everyNotificationHasAButton_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("sent");

    const QStringList table = {
        "PrintScreenClient",
        "CloseChatWindow|Atendimento encerrado|O atendente encerrou o atendimento.|",
        "CloseChatWindowWithQuery|Deseja encerrar o atendimento?",
        "OnOpenCall",
        "ConnectRemoteAttendantListening|127.0.0.1:5500|real",
        "QueryClose|Deseja realmente sair do atendimento?|closeChat()",
        "CloseVNCConnection",
        "FileUploadClient|jpg;jpeg;png;gif;pdf;txt;doc;docx;xls;xlsx;zip",
        "OnReceiveMessage",
        "Refresh",
        "RedirectToBrowserAndClose",
    };
    for (const QString& text : table) {
        const QString name = text.section('|', 0, 0);
        QTest::newRow(qPrintable(name)) << QString("button[data-notification=\"%1\"]").arg(name) << text;
    }
    QTest::newRow("screenshot button") << QString(".screenshot-button") << table[0];
    QTest::newRow("file button") << QString(".fileinput-button") << table[7];
    QTest::newRow("attendant message") << QString("#attendant-message") << QString("OnReceiveMessage");
}

void DevServerPageTest::everyNotificationHasAButton()
{
    QFETCH(QString, selector);
    QFETCH(QString, sent);

    QVERIFY(load(true));
    QCOMPARE(run(QString("document.querySelectorAll('%1').length").arg(selector)).toInt(), 1);
    run(QString("document.querySelector('%1').click()").arg(selector));
    QTRY_VERIFY_WITH_TIMEOUT(server.HasEvent("notify " + sent), 20000);
    QCOMPARE(run("window.sentToLauncher").toStringList(), QStringList{sent});
}

void DevServerPageTest::remoteButtonsSendTheConnectRequest()
{
    QVERIFY(load(true));
    run("buildRemoteButton( [{ id: \"real\", name: \"VNC\" }, { id: \"anydesk\", name: \"Any Desk\" }])");
    QCOMPARE(run("Array.from(document.querySelectorAll('.remote-button'), b => b.textContent).join(';')").toString(),
             QString("Conectar via VNC;Conectar via Any Desk"));
    run("document.getElementById('attendant-address').value = '10.1.2.3:5500';"
        "document.querySelector('.remote-button[data-id=\"anydesk\"]').click()");
    QTRY_VERIFY_WITH_TIMEOUT(server.HasEvent("notify ConnectRemoteAttendantListening|10.1.2.3:5500|anydesk"), 20000);
    QCOMPARE(run("window.sentToLauncher").toStringList(),
             QStringList{"ConnectRemoteAttendantListening|10.1.2.3:5500|anydesk"});
}

void DevServerPageTest::pageFunctionsShowAndRecordTheirEffect_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("effect"); // a page expression that is true once the effect shows

    QTest::newRow("closeChat")
        << "closeChat()" << QStringList{"page-call closeChat()"}
        << "document.getElementById('messages').textContent.includes('Atendimento encerrado pelo cliente')";
    QTest::newRow("buildRemoteButton")
        << "buildRemoteButton( [{ id: \"real\", name: \"VNC\" }, { id: \"anydesk\", name: \"Any Desk\" }])"
        << QStringList{"page-call "
                       "buildRemoteButton([{\"id\":\"real\",\"name\":\"VNC\"},{\"id\":\"anydesk\",\"name\":\"Any "
                       "Desk\"}])"}
        << "document.querySelectorAll('.remote-button').length === 2";
    QTest::newRow("notifySendPrintScreen")
        << "notifySendPrintScreen()" << QStringList{"page-call notifySendPrintScreen()"}
        << "document.querySelector('.screenshot-button').disabled";
    QTest::newRow("notifySendFile") << "notifySendFile()" << QStringList{"page-call notifySendFile()"}
                                    << "document.querySelector('.fileinput-button').disabled";
    QTest::newRow("enabledButton after a refused file")
        << "notifySendFile(); enabledButton(\".fileinput-button\"); processfailSendFile()"
        << QStringList{"page-call notifySendFile()", "page-call enabledButton(\".fileinput-button\")",
                       "page-call processfailSendFile()"}
        << "!document.querySelector('.fileinput-button').disabled && document.querySelector('.notice.alert') !== null";
    QTest::newRow("uploadFile shows link and the service's thumbnail")
        << "uploadFile(\"a b.png\", \"http://127.0.0.1:9/files/1/a%20b.png\")"
        << QStringList{"page-call uploadFile(\"a b.png\", \"http://127.0.0.1:9/files/1/a%20b.png\")"}
        << "(() => { const a = document.querySelector('a.uploaded-file'); const img = "
           "document.querySelector('img.thumbnail');"
           " return a.textContent === 'a b.png' && a.href === 'http://127.0.0.1:9/files/1/a%20b.png'"
           " && img.src === 'http://127.0.0.1:9/thumbnails/1.jpg'; })()";
    QTest::newRow("uploadFile with a UTF-8 name")
        << "uploadFile(\"ção.txt\", \"http://127.0.0.1:9/files/2/%C3%A7%C3%A3o.txt\")"
        << QStringList{"page-call uploadFile(\"ção.txt\", \"http://127.0.0.1:9/files/2/%C3%A7%C3%A3o.txt\")"}
        << "document.querySelector('a.uploaded-file').textContent === 'ção.txt' && "
           "document.querySelector('img.thumbnail') === null";
    QTest::newRow("uploadFile never links a script address")
        << "uploadFile(\"x.png\", \"javascript:alert(1)\")"
        << QStringList{"page-call uploadFile(\"x.png\", \"javascript:alert(1)\")"}
        << "!document.querySelector('a.uploaded-file').hasAttribute('href') && document.querySelector('img.thumbnail') "
           "=== null";
    QTest::newRow("notifyEvent then sendInteractionToAttendant")
        << "notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);"
           "sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")"
        << QStringList{"page-call notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false)",
                       "page-call sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")"}
        << "document.getElementById('notices').textContent.includes('Solicitação de conexão remota enviada ao "
           "atendente')"
           " && document.getElementById('messages').textContent.includes('Para o atendente: Cliente tentando conectar "
           "via VNC...')";
    QTest::newRow("rating confirm as clicked on close")
        << "document.getElementsByClassName(\"chat-widget-pz-btn-yes btn-pz-confirm btn-yes\").item(0).click();"
        << QStringList{"page-event rating-confirm clicked"}
        << "document.getElementById('rating-state').textContent.includes('confirmada')";
}

void DevServerPageTest::pageFunctionsShowAndRecordTheirEffect()
{
    QFETCH(QString, script);
    QFETCH(QStringList, events);
    QFETCH(QString, effect);

    QVERIFY(load(true));
    QCOMPARE(run(effect).toBool(), false);
    run(script);
    QTRY_VERIFY_WITH_TIMEOUT(run(effect).toBool(), 20000);
    // Recording is synchronous: the events are in the log, in call order, once the script has run.
    QStringList calls = server.Events().filter(QRegularExpression("^page-(call|event) "));
    QCOMPARE(calls, events);
    QCOMPARE(run("window.sentToLauncher.length").toInt(), 0);
}

void DevServerPageTest::withoutTheBridgeNothingIsSentAndThePageSaysSo()
{
    QVERIFY(load(false));
    run("document.querySelector('button[data-notification=\"OnOpenCall\"]').click()");
    QTRY_VERIFY_WITH_TIMEOUT(server.HasEvent("notify-unavailable OnOpenCall"), 20000);
    QVERIFY(!server.HasEvent("notify OnOpenCall"));
    QVERIFY(run("document.querySelector('.notice.alert').textContent").toString().contains("external.Notificar"));
}

void DevServerPageTest::latestNoticeShowsInTheChatWindowsSize_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("alert");
    QTest::newRow("a refused file") << "processfailSendFile()"
                                    << "O arquivo não foi enviado: tamanho acima de 10 MB ou tipo não permitido."
                                    << true;
    QTest::newRow("a remote-access request")
        << "notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false)"
        << "Solicitação de conexão remota enviada ao atendente" << false;
}

void DevServerPageTest::latestNoticeShowsInTheChatWindowsSize()
{
    QFETCH(QString, call);
    QFETCH(QString, text);
    QFETCH(bool, alert);
    QVERIFY(load(true));
    QWebEngineView view;
    QVERIFY(showInChatWindow(view));
    QTRY_COMPARE_WITH_TIMEOUT(run("window.innerHeight").toInt(), 421, 20000);
    run("showNotice('an earlier notice', true); window.scrollTo(0, 0);" + call);
    // What shows is the latest notice alone, wholly inside the visible part of the page.
    const QString visible =
        "Array.from(document.querySelectorAll('.notice')).filter((n) => {"
        " const r = n.getBoundingClientRect();"
        " return r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0"
        " && r.right <= window.innerWidth; }).map((n) => n.textContent + (n.classList.contains('alert') ? '!' : ''))";
    QTRY_COMPARE_WITH_TIMEOUT(run(visible).toStringList(), QStringList{text + "×" + (alert ? "!" : "")}, 20000);
    run("document.querySelector('.notice button').click()");
    QTRY_COMPARE_WITH_TIMEOUT(run(visible).toStringList(), QStringList(), 20000);
}

void DevServerPageTest::headerGreetsTheUserAndKeepsTheRawViewBehindDetails()
{
    QVERIFY(load(true));
    QWebEngineView view;
    QVERIFY(showInChatWindow(view));
    const QString shown = "document.body.innerText";
    QTRY_VERIFY_WITH_TIMEOUT(run(shown).toString().contains("Olá, Ana!"), 20000);
    QVERIFY(run(shown).toString().contains("ana@example.com"));
    for (const char* raw :
         {"OrganizationCodeReference", "Aplicativo", "PrintScreenClient", "Notificações para o launcher"})
        QVERIFY2(!run(shown).toString().contains(raw), raw);
    run("document.getElementById('show-details').click()");
    QTRY_VERIFY_WITH_TIMEOUT(run(shown).toString().contains("OrganizationCodeReference"), 20000);
    QVERIFY(run(shown).toString().contains("CloseChatWindowWithQuery"));
}

void DevServerPageTest::attendantPageDrivesTheChatPageLive()
{
    QVERIFY(load(true, "ao-vivo"));
    QVERIFY(openAttendant("/ChatWidget/Login/ao-vivo?Name=Ana&Email=ana@example.com&OrganizationCodeReference=9"
                          "&StayConnected=false&EmptySubject=false&StartChat=false"));
    auto inAttendant = [&](const QString& script) { return runIn(*attendant, script); };
    // The chat shows up selected and connected.
    QTRY_VERIFY_WITH_TIMEOUT(
        inAttendant("document.querySelector('#chat-list button.selected.online') !== null").toBool(), 20000);
    QCOMPARE(inAttendant("document.getElementById('chat-title').textContent").toString(),
             QString("Chat de Ana (ao-vivo)"));
    QTRY_VERIFY_WITH_TIMEOUT(
        run("document.getElementById('live-state').textContent").toString() == "Conectado ao atendente.", 20000);

    // The attendant writes; the chat page shows it as text and asks the launcher for attention.
    const QString markup = "<img src=x onerror=\\\"window.injected=1\\\">Olá";
    inAttendant("document.getElementById('message-text').value = \"" + markup
                + "\";"
                  "document.querySelector('#send-form button').click()");
    QTRY_VERIFY_WITH_TIMEOUT(run("window.sentToLauncher.includes('OnReceiveMessage')").toBool(), 20000);
    QVERIFY(run("document.getElementById('messages').textContent").toString().contains("Atendente: <img src=x"));
    QCOMPARE(run("document.querySelectorAll('#messages img').length + (window.injected || 0)").toInt(), 0);

    // The attendant's requests: each becomes the notification a chat widget sends.
    inAttendant("document.querySelector('[data-action=\"screenshot\"]').click()");
    QTRY_VERIFY_WITH_TIMEOUT(run("window.sentToLauncher.includes('PrintScreenClient')").toBool(), 20000);
    inAttendant("document.querySelector('[data-field=\"address\"]').value = '127.0.0.1:5901';"
                "document.querySelector('[data-action=\"vnc\"]').click()");
    QTRY_VERIFY_WITH_TIMEOUT(
        run("window.sentToLauncher.includes('ConnectRemoteAttendantListening|127.0.0.1:5901|real')").toBool(), 20000);
    QCOMPARE(
        run("window.sentToLauncher").toStringList(),
        QStringList({"OnReceiveMessage", "PrintScreenClient", "ConnectRemoteAttendantListening|127.0.0.1:5901|real"}));

    // The user writes; the launcher's calls show on the attendant's page as they happen.
    run("document.getElementById('message-text').value = 'Bom dia <b>';"
        "document.querySelector('#message-form button').click();"
        "uploadFile(\"tela.png\", \""
        + server.UrlOf("/_static/file-icon.svg").toString()
        + "#tela.png\");"
          "sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\");"
          "document.getElementsByClassName(\"chat-widget-pz-btn-yes btn-pz-confirm btn-yes\").item(0).click();");
    const QString transcript = "document.getElementById('transcript').textContent";
    QTRY_VERIFY_WITH_TIMEOUT(inAttendant(transcript).toString().contains("O cliente confirmou a avaliação."), 20000);
    const QString shown = inAttendant(transcript).toString();
    QVERIFY2(shown.contains("Cliente: Bom dia <b>"), qPrintable(shown));
    QVERIFY2(shown.contains("Cliente: Cliente tentando conectar via VNC..."), qPrintable(shown));
    QCOMPARE(inAttendant("document.querySelector('#transcript a.uploaded-file').textContent").toString(),
             QString("tela.png"));
    QVERIFY(inAttendant("document.querySelector('#transcript img.thumbnail').src").toString().endsWith("#tela.png"));
    QCOMPARE(inAttendant("document.querySelectorAll('#transcript b').length").toInt(), 0);

    // The fault switches are on the page too.
    inAttendant(
        "const s = document.getElementById('login-mode'); s.value = 'stall'; s.dispatchEvent(new Event('change'))");
    QTRY_VERIFY_WITH_TIMEOUT(server.HasEvent("control login=stall"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(inAttendant("document.getElementById('switch-state').textContent").toString(),
                              QString("login=stall"), 20000);
    QCOMPARE(server.Get("/_control?login=ok").status, 200);
}

PARVILON_GUI_TEST_MAIN(DevServerPageTest)

#include "devserver_page_test.moc"
