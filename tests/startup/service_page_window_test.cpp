// The service page window with real Chromium: its start page, and the question after a load
// error with what each answer hands to the default browser.

#include "browser_creation.h"
#include "fake_default_browser.h"
#include "cef_application.h"
#include "cef_chromium.h"
#include "nFrmWebBrowserPadrao_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"
#include "run_javascript.h"
#include "../platform/cef/tiny_http_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

class ServicePageWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady_data();
    void browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady();
    void startPageForwardsToTheAddressAndASlash_data();
    void startPageForwardsToTheAddressAndASlash();
    void defaultBrowserGetsTheAddressWithoutTheFirstHostFlag_data();
    void defaultBrowserGetsTheAddressWithoutTheFirstHostFlag();
    void loadErrorAsksAndClosesWhateverTheAnswer_data();
    void loadErrorAsksAndClosesWhateverTheAnswer();
    void everyLoadErrorInARowAsks();
    void newWindowLinkOpensInTheDefaultBrowserOnlyFromTheService_data();
    void newWindowLinkOpensInTheDefaultBrowserOnlyFromTheService();
    void windowHasTheLauncherIcon();

private:
    QStringList Opened() const;

    QTemporaryDir FData;
    // What the desktop is asked to open.
    std::unique_ptr<test_support::FakeDefaultBrowser> FBrowser;
};

void ServicePageWindowTest::initTestCase()
{
    QVERIFY(FData.isValid());
    FBrowser = std::make_unique<test_support::FakeDefaultBrowser>();

    auto* app = new TCefApplication();
    const QString engine = QStringLiteral(PARVILON_ENGINE_DIR "/");
    app->FrameworkDirPath = engine;
    app->ResourcesDirPath = engine;
    app->LocalesDirPath = engine + "locales";
    app->EnableGPU = true;
    app->Cache = FData.filePath("cache");
    app->Cookies = FData.filePath("cookies");
    app->UserDataPath = FData.filePath("User Data");
    app->SingleProcess = true;
    GlobalCEFApp = app;
    QVERIFY(app->StartMainProcess());
}

QStringList ServicePageWindowTest::Opened() const { return FBrowser->Opened(); }

void ServicePageWindowTest::browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady_data()
{
    test_support::BrowserCreationRows();
}

void ServicePageWindowTest::browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady()
{
    QFETCH(int, ticksWithoutRuntime);
    // A service that takes the connection and never answers: no load error meanwhile.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TnFrmWebBrowserPadrao window;
    window.Abrir("http://127.0.0.1:" + QString::number(silent.serverPort()) + "/api/servicos/novo?token=T");
    test_support::CheckBrowserCreation(window, *window.FChromiumWindow, ticksWithoutRuntime);
}

void ServicePageWindowTest::startPageForwardsToTheAddressAndASlash_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("startPage");

    QTest::newRow("address ending in the host flag")
        << "http://h/api/servicos/novo?token=a+b/c=&isBrenhal=true"
        << "data:text/html;charset=utf-8,<head><meta http-equiv=\"refresh\" content=\"0; url="
           "http://h/api/servicos/novo?token=a+b/c=&isBrenhal=true/\"/></head><body><strong>Aguarde..."
           "</strong></body><!---->";
    QTest::newRow("empty address, nothing escaped")
        << ""
        << "data:text/html;charset=utf-8,<head><meta http-equiv=\"refresh\" content=\"0; url=/\"/>"
           "</head><body><strong>Aguarde...</strong></body><!---->";
}

void ServicePageWindowTest::startPageForwardsToTheAddressAndASlash()
{
    QFETCH(QString, address);
    QFETCH(QString, startPage);
    QCOMPARE(TnFrmWebBrowserPadrao::PaginaInicial(address), startPage);
}

void ServicePageWindowTest::defaultBrowserGetsTheAddressWithoutTheFirstHostFlag_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("forBrowser");

    QTest::newRow("flag at the end") << "http://h/api/servicos/novo?token=T&isBrenhal=true"
                                     << "http://h/api/servicos/novo?token=T";
    QTest::newRow("flag twice: only the first goes") << "http://h/x?token=T&isBrenhal=true&isBrenhal=true"
                                                     << "http://h/x?token=T&isBrenhal=true";
    QTest::newRow("flag inside the address") << "http://h/x?a=1&isBrenhal=true&b=2"
                                             << "http://h/x?a=1&b=2";
    QTest::newRow("other letter case stays") << "http://h/x?token=T&IsBrenhal=TRUE"
                                             << "http://h/x?token=T&IsBrenhal=TRUE";
    QTest::newRow("no flag") << "http://h/x?token=T"
                             << "http://h/x?token=T";
}

void ServicePageWindowTest::defaultBrowserGetsTheAddressWithoutTheFirstHostFlag()
{
    QFETCH(QString, address);
    QFETCH(QString, forBrowser);
    QCOMPARE(TnFrmWebBrowserPadrao::UrlParaNavegador(address), forBrowser);
}

void ServicePageWindowTest::loadErrorAsksAndClosesWhateverTheAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("silentServer");
    QTest::newRow("Sim opens the address without its first host flag") << "Sim" << true << false;
    QTest::newRow("Não opens nothing") << "Não" << false << false;
    QTest::newRow("a server that never answers: the question after the limit") << "Sim" << true << true;
}

void ServicePageWindowTest::loadErrorAsksAndClosesWhateverTheAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, opens);
    QFETCH(bool, silentServer);

    FBrowser->Clear();
    // Either nothing listens, or a server takes the connection and never answers.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString base = "http://127.0.0.1:" + QString::number(server.serverPort());
    if (!silentServer)
        server.close();
    // Short, yet long enough for the local start page before it.
    TChromium::SetLoadTimeLimitMsForTests(silentServer ? 3000 : 30000);
    const auto shippedLimit = qScopeGuard([] { TChromium::SetLoadTimeLimitMsForTests(30000); });
    const QString address = base + "/api/servicos/listar?token=T&isBrenhal=true&isBrenhal=true";

    TnFrmWebBrowserPadrao window;
    window.Abrir(address);
    window.show();

    // The question runs its own modal loop: answer it from inside that loop, as a person would.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            labels << b->text();
            if (b->text() == answer)
                chosen = b;
        }
        if (chosen != nullptr)
            chosen->click();
        else
            box->done(-1);
    });
    poll.start(20);

    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 30000);
    QCOMPARE(title, QString("Parvilon"));
    QCOMPARE(text, QString("Não foi possível conectar ao Parvilon. Deseja abrir o endereço pelo seu navegador ? "));
    QCOMPARE(icon, QMessageBox::Critical);
    labels.sort();
    QCOMPARE(labels, (QStringList{"Não", "Sim"}));
    QStringList expected;
    if (opens)
        expected << base + "/api/servicos/listar?token=T&isBrenhal=true";
    QCOMPARE(Opened(), expected);
}

void ServicePageWindowTest::everyLoadErrorInARowAsks()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString base = "http://127.0.0.1:" + QString::number(closed.serverPort());
    closed.close();

    TnFrmWebBrowserPadrao window;
    window.Abrir(base + "/api/servicos/novo?token=T&isBrenhal=true");
    window.show();

    // While the first question is open a second load fails; its own question shows over it.
    QSet<QMessageBox*> seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (!seen.contains(box)) {
            seen << box;
            if (seen.size() == 1) {
                window.FChromiumWindow->ChromiumBrowser()->Browser()->View()->page()->setUrl(QUrl(base + "/de-novo"));
                return;
            }
        }
        if (seen.size() < 2)
            return;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Não"))
                b->click();
    });
    poll.start(20);

    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 30000);
    QVERIFY(!window.isVisible());
}

void ServicePageWindowTest::newWindowLinkOpensInTheDefaultBrowserOnlyFromTheService_data()
{
    QTest::addColumn<bool>("inForeignFrame");
    QTest::newRow("link of the service's page") << false;
    QTest::newRow("link in a frame of another origin") << true;
}

// A link asking for a new window, clicked by the user, fills the page or the frame that fills it.
void ServicePageWindowTest::newWindowLinkOpensInTheDefaultBrowserOnlyFromTheService()
{
    QFETCH(bool, inForeignFrame);
    FBrowser->Clear();
    const QByteArray link = "<a href=\"http://example.invalid/atendente\" target=\"_blank\""
                            " onclick=\"if (window.top === window) document.title = 'clicked';"
                            " else parent.postMessage('clicked', '*');\""
                            " style=\"position:fixed;left:0;top:0;width:100%;height:100%\">link</a>";
    TinyHttpServer service;
    TinyHttpServer other;
    other.Route("/frame", {200, "<html><body>" + link + "</body></html>"});
    const QByteArray frame = "<iframe src=\"" + other.Url(QStringLiteral("/frame")).toUtf8()
        + "\" style=\"position:fixed;left:0;top:0;width:100%;height:100%;border:0\"></iframe>"
          "<script>addEventListener('message', function (e) { document.title = e.data; });</script>";
    service.Route(
        "/api/servicos/listar/",
        {200, "<html><head><title>ready</title></head><body>" + (inForeignFrame ? frame : link) + "</body></html>"});
    const QString base = service.Url(QString());
    TnParserParameters::SetarLinhaDeComando(QStringLiteral("\"PParvilonApp\" -Url %1").arg(base));

    TnFrmWebBrowserPadrao window;
    window.Abrir(base + "/api/servicos/listar");
    window.resize(420, 510);
    window.show();
    QWebEngineView* view = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((view = [&]() -> QWebEngineView* {
                                 TCefBrowser* b = window.findChild<TChromiumWindow*>()->ChromiumBrowser()->Browser();
                                 return b ? b->View() : nullptr;
                             }()) != nullptr,
                             30000);
    QWebEnginePage* page = view->page();
    auto title = [page] {
        return test_support::runJavaScriptAndWait(*page, "document.title").value_or(QVariant()).toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("ready"), 30000);
    QWidget* target = view->focusProxy();
    QVERIFY(target != nullptr);
    // A frame just loaded may not take input yet: clicked until it has seen the click.
    const auto click = [&] {
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Time for this click to be seen before the next one.
        return !inForeignFrame || QTest::qWaitFor([&] { return title() == QLatin1String("clicked"); }, 1000);
    };
    (void)QTest::qWaitFor(click, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("clicked"), 30000);
    if (inForeignFrame) {
        // Whatever the click asked has been answered once a script of the isolated world has.
        (void)test_support::runJavaScriptAndWait(*page, "0", 20000, QWebEngineScript::ApplicationWorld);
        QCOMPARE(Opened(), QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(Opened(), QStringList{"http://example.invalid/atendente"}, 30000);
    }
}

void ServicePageWindowTest::windowHasTheLauncherIcon()
{
    TnFrmWebBrowserPadrao window;
    QCOMPARE(window.windowIcon().availableSizes(), (QList<QSize>{{64, 64}, {32, 32}, {24, 24}, {16, 16}}));
}

QTEST_MAIN(ServicePageWindowTest)
#include "service_page_window_test.moc"
