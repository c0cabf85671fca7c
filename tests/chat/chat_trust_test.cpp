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
            res.set_content(Pagina(Link(req, "href", Param(req, "target"), "cima", "0")
                                       + Link(req, "sentinela", "_blank", "baixo", "50%"),
                                   "document.title = 'pronta';"),
                            "text/html");
        });
        FServer.Get("/quadro", [](const httplib::Request& req, httplib::Response& res) {
            const std::string src = req.get_param_value("src");
            res.set_content(Pagina("<iframe onload=\"document.title = 'pronta'\" src=\"" + src
                                       + "\" style=\"position:fixed;left:0;top:0;width:100%;height:50%;border:0\">"
                                         "</iframe>"
                                       + Link(req, "sentinela", "_blank", "baixo", "50%"),
                                   "addEventListener('message', function (e) { document.title = e.data; });"),
                            "text/html");
        });
        FServer.Get("/sandbox", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Security-Policy", "sandbox allow-scripts");
            res.set_content(Pagina("", req.get_param_value("script")), "text/html");
        });
        FServer.Get("/script", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Pagina("", req.get_param_value("script")), "text/html");
        });
        FServer.Post("/registro", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(FMutex);
            FRegistros << QString::fromStdString(req.body);
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_content("ok", "text/plain");
        });
        FPorta = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    ~Site()
    {
        FServer.stop();
        FThread.join();
    }

    QString Url(const QString& ACaminho = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(FPorta) + ACaminho;
    }
    QStringList Registros() const
    {
        std::lock_guard lock(FMutex);
        return FRegistros;
    }

private:
    // A link filling a horizontal half; a click on it reports itself, in a frame to the parent.
    static std::string Param(const httplib::Request& req, const char* ANome)
    {
        return req.has_param(ANome) ? req.get_param_value(ANome) : std::string();
    }
    static std::string Link(const httplib::Request& req, const char* AHref, const std::string& target,
                            const char* ARotulo, const char* ATopo)
    {
        if (!req.has_param(AHref))
            return {};
        return "<a id=\"" + std::string(ARotulo) + "\" href=\"" + req.get_param_value(AHref) + "\""
            + (target.empty() ? "" : " target=\"" + target + "\"") + " onclick=\"" + Param(req, "acao")
            + "; if (window.top === window) document.title = 'clicado'; else parent.postMessage('clicado', '*');\""
              " style=\"position:fixed;left:0;width:100%;height:"
            + (req.has_param("quadro") ? "100%" : "50%") + ";top:" + ATopo + "\">" + ARotulo + "</a>";
    }
    static std::string Pagina(const std::string& ACorpo, const std::string& AScript)
    {
        return "<!doctype html><html><head><meta charset=\"utf-8\"><script>"
               "function registrar(t) { var x = new XMLHttpRequest(); x.open('POST', '/registro', false); x.send(t); }"
            + AScript + "</script></head><body style=\"margin:0\">" + ACorpo + "</body></html>";
    }

    httplib::Server FServer;
    int FPorta = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    QStringList FRegistros;
};

QString Query(const QList<QPair<QString, QString>>& AItens)
{
    QUrlQuery q;
    for (const auto& [chave, valor] : AItens)
        q.addQueryItem(chave, QString::fromLatin1(QUrl::toPercentEncoding(valor)));
    return q.toString(QUrl::FullyEncoded);
}

const QString SENTINELA = QStringLiteral("http://example.invalid/link-do-atendente");

} // namespace

class ChatTrustTest : public TesteChat {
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
    JanelaChat& Abrir();
    void Ir(const QString& AUrl, const QString& ATitulo = QStringLiteral("pronta"));
    void Clicar(bool ACima);
    void ClicarAteVer();
    QString Titulo() { return FChat->Avaliar(QStringLiteral("document.title")).toString(); }

    // The desktop's handlers for addresses; each line is a handler's name and its arguments.
    std::unique_ptr<test_support::FakeDefaultBrowser> FHandlers;
    std::unique_ptr<Site> FServico;
    std::unique_ptr<Site> FAlheio;
};

// The base's start of the run comes first: these fakes then stand before its default browser.
JanelaChat& ChatTrustTest::Abrir()
{
    if (!FHandlers) {
        FHandlers = std::make_unique<test_support::FakeDefaultBrowser>(
            QStringList{QStringLiteral("xdg-open"), QStringLiteral("xdg-email")}, true);
        FServico = std::make_unique<Site>();
        FAlheio = std::make_unique<Site>();
    }
    FHandlers->Clear();
    FChat = std::make_unique<JanelaChat>(FServico->Url());
    [this] { QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS); }();
    return *FChat;
}

void ChatTrustTest::Ir(const QString& AUrl, const QString& ATitulo)
{
    // Replaced, not added to the history: the engine lets a script close only a window of one entry.
    FChat->Executar(QStringLiteral("location.replace(%1);").arg(JanelaChat::Literal(AUrl)));
    QTRY_COMPARE_WITH_TIMEOUT(Titulo(), ATitulo, PRAZO_MS);
}

// A real click of the mouse, in the middle of the top or the bottom half of the page.
void ChatTrustTest::Clicar(bool ACima)
{
    QWidget* alvo = FChat->Janela->FChromiumWindow->ChromiumBrowser()->Browser()->View()->focusProxy();
    QVERIFY(alvo);
    QTest::mouseClick(alvo, Qt::LeftButton, {}, QPoint(alvo->width() / 2, alvo->height() * (ACima ? 1 : 3) / 4));
}

// The link in the top half, clicked until the page has seen the click: a frame just loaded may
// not take input yet.
void ChatTrustTest::ClicarAteVer()
{
    QDeadlineTimer prazo(PRAZO_MS);
    while (!prazo.hasExpired()) {
        FChat->Avaliar(QStringLiteral("document.title = 'esperando'"));
        Clicar(true);
        if (QTest::qWaitFor([this] { return Titulo() == QLatin1String("clicado"); }, 1000))
            return;
    }
    QFAIL("the page never saw the click");
}

void ChatTrustTest::addressesReachTheDesktopOnlyFromTheService_data()
{
    QTest::addColumn<QString>("onde");
    QTest::addColumn<QString>("endereco");
    QTest::addColumn<QString>("alvo");
    const QStringList enderecos{QStringLiteral("ftp://127.0.0.1/arquivo"),
                                QStringLiteral("smb://127.0.0.1/c$"),
                                QStringLiteral("search-ms:query=senha&crumb=location:\\\\127.0.0.1\\c$"),
                                QStringLiteral("ms-msdt:-id PCWDiagnostic"),
                                QStringLiteral("vnc://127.0.0.1:5900"),
                                QStringLiteral("ssh://root@127.0.0.1"),
                                QStringLiteral("tel:+5511999999999"),
                                QStringLiteral("mailto:ana@example.com"),
                                QStringLiteral("parvilon-inventado:abc")};
    for (const char* onde : {"foreign page", "cross-origin frame", "service page"})
        for (const QString& endereco : enderecos)
            QTest::addRow("%s, %s", onde, qPrintable(endereco.section(u':', 0, 0)))
                << QString::fromLatin1(onde) << endereco << QString();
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
    QFETCH(QString, onde);
    QFETCH(QString, endereco);
    QFETCH(QString, alvo);
    Abrir();
    const QString links =
        QStringLiteral("/links?") + Query({{QStringLiteral("href"), endereco}, {QStringLiteral("target"), alvo}});
    const QString sentinela = Query({{QStringLiteral("sentinela"), SENTINELA}, {QStringLiteral("s"), QString()}});
    const QString retorno = QStringLiteral("/links?href=%23&") + sentinela;
    if (onde == QLatin1String("foreign page")) {
        Ir(FAlheio->Url(links));
    } else if (onde == QLatin1String("cross-origin frame")) {
        Ir(FServico->Url(QStringLiteral("/quadro?")
                         + Query({{QStringLiteral("src"), FAlheio->Url(links + QStringLiteral("&quadro=1"))}}) + u'&'
                         + sentinela));
    } else {
        Ir(FServico->Url(links + u'&' + sentinela));
    }
    ClicarAteVer();
    if (onde == QLatin1String("foreign page")) {
        Ir(FServico->Url(retorno));
        ClicarAteVer();
    }
    Clicar(false);
    QTRY_COMPARE_WITH_TIMEOUT(FHandlers->Opened(), QStringList{QStringLiteral("xdg-open ") + SENTINELA}, PRAZO_MS);
}

void ChatTrustTest::documentsNotTheServicesGetNoChannel_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<bool>("alheio");
    QTest::newRow("sandboxed document at the service's address") << "/sandbox" << false;
    QTest::newRow("foreign top document") << "/script" << true;
}

// The document tries everything that would reach the desktop, reports what it could see, and
// the launcher then tries to run a script in it; back on the service, the bridge works and
// nothing of the other document's has run.
void ChatTrustTest::documentsNotTheServicesGetNoChannel()
{
    QFETCH(QString, caminho);
    QFETCH(bool, alheio);
    Site& site = alheio ? *FAlheio : *FServico;
    const QString script = QStringLiteral(
        "external.Notificar('RedirectToBrowserAndClose');"
        "external.Notificar('ConnectRemoteAttendantListening|127.0.0.1:5500|real');"
        "external.Notificar('PrintScreenClient');"
        "try { __cefNative('external', 'Notificar', [['string', 'OnReceiveMessage']]); } catch (e) { }"
        "document.dispatchEvent(new CustomEvent('cef-native-call', { detail: JSON.stringify("
        "  ['external', 'Notificar', [['string', 'OnOpenCall']]]) }));"
        "registrar('origem ' + self.origin + ', qt ' + typeof qt + ', cefPost ' + typeof window.__cefPost);"
        "document.title = 'feito';");
    JanelaChat& chat = Abrir();
    const int antes = site.Registros().size();
    Ir(site.Url(caminho + u'?' + Query({{QStringLiteral("script"), script}})), QStringLiteral("feito"));
    QTRY_COMPARE_WITH_TIMEOUT(site.Registros().size(), antes + 1, PRAZO_MS);
    QCOMPARE(site.Registros().last(),
             QStringLiteral("origem %1, qt undefined, cefPost undefined")
                 .arg(alheio ? FAlheio->Url() : QStringLiteral("null")));
    TnParvilonUtils::ExecCommandJS(chat.Janela->FChromiumWindow, QStringLiteral("registrar('script do launcher')"));

    Ir(FServico->Url(QStringLiteral("/script?")
                     + Query({{QStringLiteral("script"), QStringLiteral("document.title = 'servico';")}})),
       QStringLiteral("servico"));
    chat.Notificar(QStringLiteral("CloseChatWindowWithQuery|Fechar?"));
    auto nao = ResponderDialogo(QStringLiteral("No"));
    QTRY_VERIFY_WITH_TIMEOUT(nao->Visto, PRAZO_MS);
    QCOMPARE(*chat.Recebidas, QStringList{QStringLiteral("CloseChatWindowWithQuery|Fechar?")});
    QCOMPARE(site.Registros().size(), antes + 1);
    QVERIFY(chat.Janela->isVisible());
    QVERIFY(!chat.Janela->ConfirmarSair());
    QCOMPARE(FHandlers->Opened(), QStringList());
    QVERIFY(!QDir(PastaScreenshots()).exists());
}

void ChatTrustTest::dialogsOfOtherDocumentsAreRefused_data()
{
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<QString>("visto");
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
    QFETCH(QString, dialogo);
    QFETCH(QString, visto);
    JanelaChat& chat = Abrir();
    auto proprio = ResponderDialogo(QStringLiteral("OK"));
    chat.Executar(QStringLiteral("alert('do servico')"));
    QTRY_VERIFY_WITH_TIMEOUT(proprio->Visto, PRAZO_MS);
    QVERIFY(proprio->Texto.contains(QStringLiteral("do servico")));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, PRAZO_MS);

    const QString script = QStringLiteral("var vezes = 0; var laco = setInterval(function () { var r = %1;"
                                          " document.title = (++vezes) + ' ' + String(r);"
                                          " if (vezes === 20) clearInterval(laco); }, 0);")
                               .arg(dialogo);
    chat.Executar(QStringLiteral("location.href = %1;")
                      .arg(JanelaChat::Literal(
                          FAlheio->Url(QStringLiteral("/script?") + Query({{QStringLiteral("script"), script}})))));
    QTRY_COMPARE_WITH_TIMEOUT(Titulo(), QStringLiteral("20 ") + visto, PRAZO_MS);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(chat.Janela->close());
    QVERIFY(!chat.Janela->isVisible());
}

void ChatTrustTest::windowCloseOnlyForTheService_data()
{
    QTest::addColumn<QString>("onde");
    QTest::addColumn<bool>("fecha");
    QTest::newRow("foreign page") << "foreign page" << false;
    QTest::newRow("cross-origin frame the user clicked") << "cross-origin frame" << false;
    QTest::newRow("the service's page") << "service page" << true;
}

void ChatTrustTest::windowCloseOnlyForTheService()
{
    QFETCH(QString, onde);
    QFETCH(bool, fecha);
    JanelaChat& chat = Abrir();
    const QString fechar = QStringLiteral("/links?")
        + Query({{QStringLiteral("href"), QStringLiteral("#")},
                 {QStringLiteral("acao"), QStringLiteral("registrar('fechou'); window.top.close()")}});
    if (onde == QLatin1String("foreign page")) {
        Ir(FAlheio->Url(fechar));
    } else if (onde == QLatin1String("cross-origin frame")) {
        Ir(FServico->Url(QStringLiteral("/quadro?")
                         + Query({{QStringLiteral("src"), FAlheio->Url(fechar + QStringLiteral("&quadro=1"))}})));
    } else {
        Ir(FServico->Url(fechar));
    }
    Site& site = onde == QLatin1String("service page") ? *FServico : *FAlheio;
    const int antes = site.Registros().size();
    if (fecha)
        Clicar(true);
    else
        ClicarAteVer();
    QTRY_VERIFY_WITH_TIMEOUT(site.Registros().size() > antes, PRAZO_MS);
    if (fecha) {
        QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->FChromiumWindow->Initialized(), PRAZO_MS);
        return;
    }
    // The answer to the close request would have come before the launcher's next script runs.
    if (onde == QLatin1String("foreign page"))
        Ir(FServico->Url(QStringLiteral("/links?s")), QStringLiteral("pronta"));
    const int registros = FServico->Registros().size();
    TnParvilonUtils::ExecCommandJS(chat.Janela->FChromiumWindow, QStringLiteral("registrar('ainda aberto')"));
    QTRY_COMPARE_WITH_TIMEOUT(FServico->Registros().size(), registros + 1, PRAZO_MS);
    QCOMPARE(FServico->Registros().last(), QStringLiteral("ainda aberto"));
    QVERIFY(chat.Janela->FChromiumWindow->Initialized());
}

// The other origin takes the connection and never answers. Until the navigation is stopped the
// bridge is held; then the service's page, still shown, drives the window again, without a
// load-error question.
void ChatTrustTest::stalledNavigationGivesTheBridgeBack()
{
    QTcpServer mudo;
    QVERIFY(mudo.listen(QHostAddress::LocalHost, 0));
    JanelaChat& chat = Abrir();
    Ir(FServico->Url(QStringLiteral("/links?s")));
    chat.Executar(QStringLiteral("location.href = 'http://127.0.0.1:%1/nunca';").arg(mudo.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(mudo.hasPendingConnections(), PRAZO_MS);
    chat.Notificar(QStringLiteral("OnReceiveMessage"));
    QTimer repetir;
    QObject::connect(&repetir, &QTimer::timeout,
                     [&chat] { chat.Notificar(QStringLiteral("CloseChatWindowWithQuery")); });
    repetir.start(500);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Recebidas->isEmpty(), TCefBridgeGate::CrossingLimitMs() + PRAZO_MS);
    repetir.stop();
    QCOMPARE(chat.Recebidas->first(), QStringLiteral("CloseChatWindowWithQuery"));
    QCOMPARE(chat.Janela->FChromiumWindow->ChromiumBrowser()->Browser()->GetMainFrame()->GetUrl(),
             FServico->Url(QStringLiteral("/links?s")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

PARVILON_GUI_TEST_MAIN(ChatTrustTest)

#include "chat_trust_test.moc"
