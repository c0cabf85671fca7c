// The browser runtime layer in real Chromium: load events, the script extension and its
// argument types, process messages, scripts in the top document, browser creation and cookies.

#include "cef_application.h"
#include "cef_bridge_gate.h"
#include "cef_chromium.h"
#include "cef_v8.h"
#include "os.h"
#include "run_javascript.h"
#include "tiny_http_server.h"

#include <QNetworkProxyFactory>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cmath>

namespace {

struct Call {
    QString Name;
    TCefV8ValueArray Arguments;
};

// Records each native call and, like the page bridge, sends its string arguments on as a
// process message named after the function.
class RecordingHandler : public TCefV8Handler {
public:
    bool Execute(const QString& name, const TCefV8ValueArray& arguments) override
    {
        Calls.append({name, arguments});
        TCefV8Context* context = TCefV8Context::GetCurrentContext();
        if (!context || !context->GetBrowser())
            return false;
        const ICefProcessMessage message = TCefProcessMessage::New(name);
        for (int i = 0; i < arguments.size(); ++i)
            message->SetString(i, arguments.at(i).GetStringValue());
        context->GetBrowser()->SendProcessMessage(TCefProcessId::PID_BROWSER, message);
        return true;
    }

    QList<Call> Calls;
};

// The extension as the chat registers it, plus a variadic probe.
const QString ExtensionCode = QStringLiteral(
    " var external = {}; (function() {  external.Notificar = function(a) {    native function Notificar();"
    "    Notificar(a);  };  external.Probe = function() { native function Probe(); Probe.apply(null, arguments); };"
    "})();");

// One browser window with its events recorded.
struct Browser {
    Browser()
    {
        Window.resize(400, 300);
        TChromium* chromium = Window.ChromiumBrowser();
        chromium->OnLoadEnd = [this](TChromium*, TCefBrowser*, TCefFrame* frame, int status) {
            LoadEnds.append(status);
            EndFrameIsMain = frame->IsMain();
        };
        chromium->OnLoadError = [this](TChromium*, TCefBrowser*, TCefFrame*, int code, const QString&, const QString&) {
            LoadErrors.append(code);
        };
        chromium->OnProcessMessageReceived = [this](TChromium*, TCefBrowser*, TCefProcessId,
                                                    const ICefProcessMessage& message, bool& handled) {
            Messages.append(message->GetName() + QLatin1Char(':') + message->GetString(0));
            handled = true;
        };
    }

    // The bridge serves the first page's origin.
    bool Open(const QString& url)
    {
        Window.ChromiumBrowser()->DefaultUrl = url;
        Window.ChromiumBrowser()->BridgeOrigins = {QUrl(url)};
        Window.show();
        return Window.CreateBrowser();
    }

    QWebEnginePage* Page() { return Window.ChromiumBrowser()->Browser()->View()->page(); }

    // Runs in the page's world, or in another one given.
    QVariant Evaluate(const QString& script, quint32 world = QWebEngineScript::MainWorld)
    {
        return test_support::runJavaScriptAndWait(*Page(), script, 20000, world)
            .value_or(QVariant(QStringLiteral("<no answer>")));
    }

    TChromiumWindow Window;
    QList<int> LoadEnds;
    QList<int> LoadErrors;
    QStringList Messages;
    bool EndFrameIsMain = false;
};

QByteArray Page(const QByteArray& title, const QByteArray& body)
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

} // namespace

class BrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void testStartup();
    void testLoadEvents_data();
    void testLoadEvents();
    void testRendererCrashIsLoadError();
    void testDownloadIsNoLoadError();
    void testExtensionFunctions();
    void testArgumentTypes_data();
    void testArgumentTypes();
    void testSeveralArgumentsKeepOrder();
    void testUndeclaredFunctionIsRefused();
    void testMessagesInOrder();
    void testSubFrameCallsReachHandler();
    void testOriginOf_data();
    void testOriginOf();
    void testUntrustedDocumentIsNotServed_data();
    void testUntrustedDocumentIsNotServed();
    void testNavigationToOtherOriginUnderWayIsNotServed();
    void testExecuteJavaScriptRunsInTopDocument();
    void testCreateBrowser();
    void testCloseBrowser();
    void testDeleteCookies();
    void testPermissionRequestsAreDenied();
    void testRegistrationRefusals();

private:
    QTemporaryDir FData;
    TinyHttpServer FServer;
    TinyHttpServer FOther;
    std::shared_ptr<RecordingHandler> FHandler = std::make_shared<RecordingHandler>();
    int FCallbacks = 0;
    bool FRegistered = false;
};

void BrowserTest::initTestCase()
{
    QVERIFY(FData.isValid());
    FServer.Route("/ok", {200, Page("Ok", "fine")});
    FServer.Route("/missing", {404, Page("Missing", "no such page")});
    FServer.Route("/failing", {500, Page("Failing", "server error")});
    FServer.Route("/empty500", {500, QByteArray()});
    FServer.Route("/203", {203, Page("Other", "non-authoritative")});

    auto* app = new TCefApplication();
    app->OnWebKitInitialized = std::make_shared<std::function<void()>>([this] {
        ++FCallbacks;
        FRegistered = CefRegisterExtension(QStringLiteral("external"), ExtensionCode, FHandler);
    });
    const QString engine = QStringLiteral(PARVILON_ENGINE_DIR "/");
    app->FrameworkDirPath = engine;
    app->ResourcesDirPath = engine;
    app->LocalesDirPath = engine + QStringLiteral("locales");
    app->EnableGPU = true;
    app->Cache = FData.filePath(QStringLiteral("cache"));
    app->Cookies = FData.filePath(QStringLiteral("cookies"));
    app->UserDataPath = FData.filePath(QStringLiteral("User Data"));
    // The product runs single-process; multi-process lets a renderer die without the test.
    app->SingleProcess = qEnvironmentVariableIntValue("RUNTIME_TEST_SINGLE_PROCESS") == 1;

    Browser early;
    QVERIFY2(!early.Open(FServer.Url(QStringLiteral("/ok"))), "a browser before the runtime started");
    GlobalCEFApp = app;
    QVERIFY2(!early.Open(FServer.Url(QStringLiteral("/ok"))), "a browser before StartMainProcess");
    QVERIFY(!early.Window.Initialized());
    QVERIFY(!app->StartEngine());
    QVERIFY(!app->Profile());
    QVERIFY(app->StartMainProcess());
}

void BrowserTest::testStartup()
{
    // Readied, the runtime has not started its engine: that comes with the first browser.
    QVERIFY(GlobalCEFApp->GlobalContextInitialized());
    QVERIFY(!GlobalCEFApp->EngineStarted());
    QCOMPARE(FCallbacks, 0);

    const QFileInfo store(FData.filePath(QStringLiteral("User Data/Cookies")));
    QVERIFY(store.isSymLink());
    QCOMPARE(QFileInfo(store.symLinkTarget()).absoluteFilePath(),
             QFileInfo(FData.filePath(QStringLiteral("cookies/Cookies"))).absoluteFilePath());
    QVERIFY(QFileInfo(FData.filePath(QStringLiteral("cache"))).isDir());

    // What Qt WebEngine was told, and its helper processes inherit.
    const QString engine = QStringLiteral(PARVILON_ENGINE_DIR);
    QCOMPARE(QFileInfo(qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH")).canonicalFilePath(),
             QFileInfo(engine).canonicalFilePath());
    QCOMPARE(QFileInfo(qEnvironmentVariable("QTWEBENGINE_LOCALES_PATH")).canonicalFilePath(),
             QFileInfo(engine + QStringLiteral("/locales")).canonicalFilePath());
    QCOMPARE(QFileInfo(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH")).absoluteFilePath(),
             QFileInfo(engine + QStringLiteral("/QtWebEngineProcess")).absoluteFilePath());
    const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '));
    QCOMPARE(flags.contains(QStringLiteral("--single-process")), GlobalCEFApp->SingleProcess);
    QVERIFY(!flags.contains(QStringLiteral("--disable-gpu")));
    QCOMPARE(qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1"), os::runningAsRoot());
    // The page takes the system's proxy settings, as the uploads do.
    QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());

    // The first browser starts the engine, whose callback registers the extension in time for
    // that browser's own first page.
    Browser first;
    QVERIFY(first.Open(FServer.Url(QStringLiteral("/ok"))));
    QVERIFY(GlobalCEFApp->EngineStarted());
    QCOMPARE(FCallbacks, 1);
    QVERIFY(FRegistered);
    QTRY_COMPARE_WITH_TIMEOUT(first.LoadEnds.size(), 1, 30000);
    QCOMPARE(first.Evaluate(QStringLiteral("typeof external.Notificar")), QVariant(QStringLiteral("function")));
    // Once.
    QVERIFY(GlobalCEFApp->StartMainProcess());
    QVERIFY(GlobalCEFApp->StartEngine());
    QCOMPARE(FCallbacks, 1);
}

void BrowserTest::testLoadEvents_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("status");

    QTest::newRow("HTTP 200 is a load end") << FServer.Url(QStringLiteral("/ok")) << true << 200;
    QTest::newRow("HTTP 404 is a load end") << FServer.Url(QStringLiteral("/missing")) << true << 404;
    QTest::newRow("HTTP 500 is a load end") << FServer.Url(QStringLiteral("/failing")) << true << 500;
    QTest::newRow("HTTP 500 without body is a load end") << FServer.Url(QStringLiteral("/empty500")) << true << 500;
    QTest::newRow("HTTP 203 keeps its status") << FServer.Url(QStringLiteral("/203")) << true << 203;
    QTest::newRow("data address is a load end with 200")
        << QStringLiteral("data:text/html;charset=utf-8,<body><strong>Aguarde...</strong></body>") << true << 200;

    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    QTest::newRow("refused connection is a load error")
        << QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort) << false << 0;
    // Chromium refuses ports of other protocols (6000 is X11's).
    QTest::newRow("blocked port is a load error") << QStringLiteral("http://127.0.0.1:6000/") << false << 0;
    QTest::newRow("TLS to a plain server is a load error")
        << FServer.Url(QStringLiteral("/ok")).replace(QLatin1String("http:"), QLatin1String("https:")) << false << 0;
}

void BrowserTest::testLoadEvents()
{
    QFETCH(QString, url);
    QFETCH(bool, loaded);
    QFETCH(int, status);

    Browser browser;
    QVERIFY(browser.Open(url));
    QTRY_VERIFY_WITH_TIMEOUT(!browser.LoadEnds.isEmpty() || !browser.LoadErrors.isEmpty(), 20000);
    if (loaded) {
        QCOMPARE(browser.LoadEnds, QList<int>{status});
        QVERIFY(browser.EndFrameIsMain);
        QVERIFY(browser.LoadErrors.isEmpty());
    } else {
        QVERIFY(browser.LoadEnds.isEmpty());
        QCOMPARE(browser.LoadErrors.size(), 1);
        QVERIFY(browser.LoadErrors.first() < 0);
    }
}

void BrowserTest::testRendererCrashIsLoadError()
{
    if (GlobalCEFApp->SingleProcess)
        QSKIP("the renderer is this process");
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    const qint64 pid = browser.Page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-KILL"), QString::number(pid)}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadErrors.size(), 1, 20000);
}

void BrowserTest::testDownloadIsNoLoadError()
{
    FServer.Route(
        "/file", {200, "bytes", "application/octet-stream", "Content-Disposition: attachment; filename=\"a.bin\"\r\n"});
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    browser.Page()->load(QUrl(FServer.Url(QStringLiteral("/file"))));
    QTRY_VERIFY_WITH_TIMEOUT(!FServer.LastRequest("/file").isEmpty(), 20000);
    // Loading a page afterwards shows that the download's end was reported first, if at all.
    browser.Page()->load(QUrl(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 2, 20000);
    QVERIFY(browser.LoadErrors.isEmpty());
}

void BrowserTest::testExtensionFunctions()
{
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    QCOMPARE(browser.Evaluate(QStringLiteral("typeof external.Notificar")).toString(), QStringLiteral("function"));
    QCOMPARE(browser.Evaluate(QStringLiteral("typeof Notificar")).toString(), QStringLiteral("undefined"));
    QCOMPARE(browser.Evaluate(QStringLiteral("String(external.Notificar('x'))")).toString(),
             QStringLiteral("undefined"));
    QCOMPARE(browser.Evaluate(QStringLiteral("String(external.Notificar(null))")).toString(),
             QStringLiteral("undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages.size(), 2, 20000);
    QCOMPARE(browser.Messages.first(), QStringLiteral("Notificar:x"));
}

void BrowserTest::testArgumentTypes_data()
{
    using T = TCefV8Value::TType;
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("string") << "'texto com acentuação'" << int(T::String)
                            << QVariant(QStringLiteral("texto com acentuação"));
    QTest::newRow("empty string") << "''" << int(T::String) << QVariant(QString());
    QTest::newRow("number") << "42.5" << int(T::Number) << QVariant(42.5);
    QTest::newRow("zero") << "0" << int(T::Number) << QVariant(0.0);
    QTest::newRow("NaN is a number") << "NaN" << int(T::Number) << QVariant(std::nan(""));
    QTest::newRow("Infinity keeps its value") << "-Infinity" << int(T::Number) << QVariant(-INFINITY);
    QTest::newRow("true") << "true" << int(T::Boolean) << QVariant(true);
    QTest::newRow("false") << "false" << int(T::Boolean) << QVariant(false);
    QTest::newRow("null") << "null" << int(T::Null) << QVariant();
    QTest::newRow("undefined") << "undefined" << int(T::Undefined) << QVariant();
    QTest::newRow("object") << "{ a: 1 }" << int(T::Object) << QVariant();
    QTest::newRow("array is an object") << "[1, 2]" << int(T::Object) << QVariant();
    QTest::newRow("Date is an object, not a string") << "new Date(0)" << int(T::Object) << QVariant();
    QTest::newRow("function") << "function () { return 1; }" << int(T::Function) << QVariant();
    QTest::newRow("symbol") << "Symbol('s')" << int(T::Symbol) << QVariant();
}

void BrowserTest::testArgumentTypes()
{
    QFETCH(QString, expression);
    QFETCH(int, type);
    QFETCH(QVariant, value);

    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    FHandler->Calls.clear();
    browser.Evaluate(QStringLiteral("external.Probe(%1)").arg(expression));
    QTRY_COMPARE_WITH_TIMEOUT(FHandler->Calls.size(), 1, 20000);

    const Call call = FHandler->Calls.first();
    QCOMPARE(call.Name, QStringLiteral("Probe"));
    QCOMPARE(call.Arguments.size(), 1);
    const TCefV8Value argument = call.Arguments.first();
    QCOMPARE(int(argument.Type()), type);
    if (argument.IsString())
        QCOMPARE(argument.GetStringValue(), value.toString());
    else if (argument.IsDouble() && std::isnan(value.toDouble()))
        QVERIFY(std::isnan(argument.GetDoubleValue()));
    else if (argument.IsDouble())
        QCOMPARE(argument.GetDoubleValue(), value.toDouble());
    else if (argument.IsBool())
        QCOMPARE(argument.GetBoolValue(), value.toBool());
    QCOMPARE(argument.IsString(), type == int(TCefV8Value::TType::String));
}

void BrowserTest::testSeveralArgumentsKeepOrder()
{
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    FHandler->Calls.clear();
    browser.Evaluate(QStringLiteral("external.Probe(); external.Probe('a', 7, null, undefined, 'b')"));
    QTRY_COMPARE_WITH_TIMEOUT(FHandler->Calls.size(), 2, 20000);

    QVERIFY(FHandler->Calls.at(0).Arguments.isEmpty());
    const TCefV8ValueArray arguments = FHandler->Calls.at(1).Arguments;
    QCOMPARE(arguments.size(), 5);
    QCOMPARE(arguments.at(0).GetStringValue(), QStringLiteral("a"));
    QCOMPARE(arguments.at(1).GetDoubleValue(), 7.0);
    QVERIFY(arguments.at(2).IsNull());
    QVERIFY(arguments.at(3).IsUndefined());
    QCOMPARE(arguments.at(4).GetStringValue(), QStringLiteral("b"));
}

void BrowserTest::testUndeclaredFunctionIsRefused()
{
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    FHandler->Calls.clear();
    // A page may call the forwarder itself: only the extension's declared names get through.
    browser.Evaluate(QStringLiteral("__cefNative('external', 'Other', ['x']); __cefNative('nobody', 'Probe', []);"
                                    "external.Probe('last')"));
    QTRY_COMPARE_WITH_TIMEOUT(FHandler->Calls.size(), 1, 20000);
    QCOMPARE(FHandler->Calls.first().Arguments.first().GetStringValue(), QStringLiteral("last"));
}

void BrowserTest::testMessagesInOrder()
{
    // The page calls while its head is parsed, long before the channel is ready, then again later.
    QByteArray script = "<script>for (var i = 0; i < 200; ++i) external.Notificar('early ' + i);</script>";
    FServer.Route("/burst",
                  {200,
                   "<html><head>" + script
                       + "</head><body onload=\"external.Notificar('onload')\">"
                         "</body></html>"});
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/burst"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages.size(), 201, 20000);
    browser.Evaluate(QStringLiteral("external.Notificar('late 1'); external.Notificar('late 2')"));
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages.size(), 203, 20000);

    QStringList expected;
    for (int i = 0; i < 200; ++i)
        expected << QStringLiteral("Notificar:early %1").arg(i);
    expected << QStringLiteral("Notificar:onload") << QStringLiteral("Notificar:late 1")
             << QStringLiteral("Notificar:late 2");
    QCOMPARE(browser.Messages, expected);
}

void BrowserTest::testSubFrameCallsReachHandler()
{
    FServer.Route("/frame", {200, Page("Frame", "<script>external.Notificar('from the frame');</script>")});
    FServer.Route("/with-frame", {200, Page("Main", "<iframe src=\"/frame\"></iframe>")});
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/with-frame"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages, QStringList{QStringLiteral("Notificar:from the frame")}, 20000);
    // The frame's message can come before the page's load end. The main frame ends loading only
    // after its sub-frames, so a reported sub-frame load would come first.
    QTRY_VERIFY_WITH_TIMEOUT(!browser.LoadEnds.isEmpty(), 20000);
    QCOMPARE(browser.LoadEnds, QList<int>{200});
    QVERIFY(browser.EndFrameIsMain);
}

void BrowserTest::testOriginOf_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("origin");
    QTest::newRow("http, its own port left out") << "http://srv.example:80/a?b#c"
                                                 << "http://srv.example";
    QTest::newRow("https, its own port left out") << "https://srv.example:443/"
                                                  << "https://srv.example";
    QTest::newRow("another port kept") << "http://127.0.0.1:8080/x"
                                       << "http://127.0.0.1:8080";
    QTest::newRow("https on http's port kept") << "https://srv:80"
                                               << "https://srv:80";
    QTest::newRow("capitals") << "HTTP://SRV.Example/"
                              << "http://srv.example";
    QTest::newRow("user and password are not part of it") << "http://u:p@srv:81/"
                                                          << "http://srv:81";
    QTest::newRow("IPv6 in brackets") << "http://[::1]:8080/"
                                      << "http://[::1]:8080";
    QTest::newRow("file address has none") << "file:///etc/passwd"
                                           << "";
    QTest::newRow("data address has none") << "data:text/html,x"
                                           << "";
    QTest::newRow("blank page has none") << "about:blank"
                                         << "";
    QTest::newRow("other schemes have none") << "ftp://srv/"
                                             << "";
}

void BrowserTest::testOriginOf()
{
    QFETCH(QString, url);
    QFETCH(QString, origin);
    QCOMPARE(TCefBridgeGate::OriginOf(QUrl(url)), origin);
}

void BrowserTest::testUntrustedDocumentIsNotServed_data()
{
    QTest::addColumn<bool>("sandboxed"); // served by the trusted origin, sandboxed; else another origin
    QTest::addColumn<bool>("asSubFrame");
    QTest::newRow("other origin, top document reached by navigation") << false << false;
    QTest::newRow("other origin, sub-frame of the trusted page") << false << true;
    QTest::newRow("sandboxed, top document at the trusted address") << true << false;
    QTest::newRow("sandboxed, sub-frame at the trusted address") << true << true;
}

// A document of another origin, or one the trusted origin serves sandboxed (its own origin is
// then opaque, whatever its address): its calls go nowhere and no script of ours runs in it.
void BrowserTest::testUntrustedDocumentIsNotServed()
{
    QFETCH(bool, sandboxed);
    QFETCH(bool, asSubFrame);
    // The document tries the extension, the forwarder and the relay's event, then says so,
    // unless it finds a channel's transport, which no such document may have.
    const QByteArray document = Page("Untrusted", R"(<script>
external.Notificar('untrusted');
__cefNative('external', 'Notificar', [['string', 'forwarded']]);
document.dispatchEvent(new CustomEvent('cef-native-call',
  { detail: JSON.stringify(['external', 'Notificar', [['string', 'relayed']]]) }));
document.title = window.qt ? 'transport' : 'done';
parent.postMessage(document.title, '*');
</script>)");
    TinyHttpServer& host = sandboxed ? FServer : FOther;
    if (sandboxed)
        host.Route("/untrusted",
                   {200, document, "text/html; charset=utf-8", "Content-Security-Policy: sandbox allow-scripts\r\n"});
    else
        host.Route("/untrusted", {200, document});
    const QString untrusted = host.Url(QStringLiteral("/untrusted"));
    FServer.Route("/with-untrusted-frame",
                  {200,
                   Page("Main",
                        "<script>addEventListener('message', function (e) {"
                        " external.Notificar('frame ' + e.data); });</script>"
                        "<iframe src=\""
                            + untrusted.toUtf8() + "\"></iframe>")});
    Browser browser;
    FHandler->Calls.clear();
    QVERIFY(browser.Open(FServer.Url(asSubFrame ? QStringLiteral("/with-untrusted-frame") : QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    if (asSubFrame) {
        QTRY_COMPARE_WITH_TIMEOUT(browser.Messages, QStringList{QStringLiteral("Notificar:frame done")}, 20000);
    } else {
        browser.Evaluate(QStringLiteral("location.href = '%1'").arg(untrusted));
        QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(browser.Evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("done"),
                                  20000);
        TCefFrame* frame = browser.Window.ChromiumBrowser()->Browser()->GetMainFrame();
        QCOMPARE(frame->GetUrl(), untrusted);
        frame->ExecuteJavaScript(QStringLiteral("document.title = 'scripted'"), frame->GetUrl(), 0);
        // The layer reads the document's origin in the isolated world first: once a script there
        // has come back, a script it let through has been handed to the page.
        browser.Evaluate(QStringLiteral("0"), QWebEngineScript::ApplicationWorld);
        QCOMPARE(browser.Evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("done"));
        browser.Evaluate(QStringLiteral("location.href = '%1'").arg(FServer.Url(QStringLiteral("/ok"))));
        QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 3, 20000);
        browser.Evaluate(QStringLiteral("external.Notificar('back home')"));
        QTRY_COMPARE_WITH_TIMEOUT(browser.Messages, QStringList{QStringLiteral("Notificar:back home")}, 20000);
    }
    QCOMPARE(FHandler->Calls.size(), 1);
}

void BrowserTest::testNavigationToOtherOriginUnderWayIsNotServed()
{
    // The other origin takes the request and never answers: the navigation stays under way.
    QTcpServer stalling;
    QVERIFY(stalling.listen(QHostAddress::LocalHost, 0));
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    browser.Evaluate(QStringLiteral("location.href = 'http://127.0.0.1:%1/'").arg(stalling.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(stalling.hasPendingConnections(), 20000);

    // The trusted document is still shown, yet a call may already come from the next one.
    TCefFrame* frame = browser.Window.ChromiumBrowser()->Browser()->GetMainFrame();
    QCOMPARE(frame->GetUrl(), FServer.Url(QStringLiteral("/ok")));
    browser.Evaluate(QStringLiteral("external.Notificar('while leaving')"));
    frame->ExecuteJavaScript(QStringLiteral("document.title = 'scripted'"), frame->GetUrl(), 0);
    QCOMPARE(browser.Evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("Ok"));

    // A navigation back to the trusted origin replaces it; the bridge serves again.
    browser.Evaluate(QStringLiteral("location.href = '%1'").arg(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 2, 20000);
    browser.Evaluate(QStringLiteral("external.Notificar('after')"));
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages, QStringList{QStringLiteral("Notificar:after")}, 20000);
}

void BrowserTest::testExecuteJavaScriptRunsInTopDocument()
{
    FServer.Route("/plain-frame", {200, Page("Frame", "inner")});
    FServer.Route("/top", {200, Page("Top", "<iframe src=\"/plain-frame\"></iframe>")});
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/top"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);

    TCefFrame* frame = browser.Window.ChromiumBrowser()->Browser()->GetMainFrame();
    QCOMPARE(frame->GetUrl(), FServer.Url(QStringLiteral("/top")));
    frame->ExecuteJavaScript(
        QStringLiteral("external.Notificar((window === window.top ? 'top ' : 'sub ') + document.title)"),
        frame->GetUrl(), 0);
    frame->ExecuteJavaScript(QStringLiteral("functionThePageDoesNotHave()"), frame->GetUrl(), 0);
    frame->ExecuteJavaScript(QStringLiteral("external.Notificar('after the failing script')"), frame->GetUrl(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages.size(), 2, 20000);
    QCOMPARE(browser.Messages,
             (QStringList{QStringLiteral("Notificar:top Top"), QStringLiteral("Notificar:after the failing script")}));
}

void BrowserTest::testCreateBrowser()
{
    Browser browser;
    QVERIFY(!browser.Window.Initialized());
    QVERIFY(browser.Window.ChromiumBrowser()->Browser() == nullptr);
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QVERIFY(browser.Window.Initialized());
    TCefBrowser* first = browser.Window.ChromiumBrowser()->Browser();
    QVERIFY2(!browser.Window.CreateBrowser(), "a second browser in the same control");
    QCOMPARE(browser.Window.ChromiumBrowser()->Browser(), first);
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
}

void BrowserTest::testCloseBrowser()
{
    Browser browser;
    browser.Window.ChromiumBrowser()->CloseBrowser(true);
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);

    // A page that would ask before being left is not asked with force.
    browser.Evaluate(QStringLiteral("window.onbeforeunload = function () { return 'stay'; }"));
    browser.Window.ChromiumBrowser()->CloseBrowser(true);
    QVERIFY(!browser.Window.Initialized());
    QVERIFY(!browser.Window.ChromiumBrowser()->DeleteCookies());
    QTRY_VERIFY_WITH_TIMEOUT(browser.Window.ChromiumBrowser()->Browser() == nullptr, 20000);
    browser.Window.ChromiumBrowser()->CloseBrowser(true);

    QVERIFY(browser.Window.CreateBrowser());
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 2, 20000);

    // Without force the page is asked first; one with nothing against it goes.
    browser.Window.ChromiumBrowser()->CloseBrowser(false);
    QTRY_VERIFY_WITH_TIMEOUT(browser.Window.ChromiumBrowser()->Browser() == nullptr, 20000);
}

void BrowserTest::testDeleteCookies()
{
    FServer.Route("/set-cookie",
                  {200, Page("Cookie", "set"), "text/html", "Set-Cookie: kept=1; Max-Age=3600; Path=/\r\n"});
    FServer.Route("/echo", {200, Page("Echo", "echo")});

    Browser withBrowser;
    QVERIFY(withBrowser.Open(FServer.Url(QStringLiteral("/set-cookie"))));
    QTRY_COMPARE_WITH_TIMEOUT(withBrowser.LoadEnds.size(), 1, 20000);

    Browser withoutBrowser;
    QVERIFY2(!withoutBrowser.Window.ChromiumBrowser()->DeleteCookies(), "deleted without a browser");

    withBrowser.Page()->load(QUrl(FServer.Url(QStringLiteral("/echo"))));
    QTRY_COMPARE_WITH_TIMEOUT(withBrowser.LoadEnds.size(), 2, 20000);
    QVERIFY(FServer.LastRequest("/echo").contains("kept=1"));

    QVERIFY(withBrowser.Window.ChromiumBrowser()->DeleteCookies());
    // Deletion is asynchronous: ask again until the cookie is no longer sent.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const int ends = withBrowser.LoadEnds.size();
            withBrowser.Page()->load(QUrl(FServer.Url(QStringLiteral("/echo"))));
            return QTest::qWaitFor([&] { return withBrowser.LoadEnds.size() > ends; }, 10000)
                && !FServer.LastRequest("/echo").contains("kept=1");
        }(),
        20000);
}

void BrowserTest::testPermissionRequestsAreDenied()
{
    Browser browser;
    QVERIFY(browser.Open(FServer.Url(QStringLiteral("/ok"))));
    QTRY_COMPARE_WITH_TIMEOUT(browser.LoadEnds.size(), 1, 20000);
    browser.Evaluate(QStringLiteral(
        "Notification.requestPermission().then(function (p) { external.Notificar('notifications ' + p); });"
        "navigator.geolocation.getCurrentPosition(function () { external.Notificar('location given'); },"
        "  function (e) { external.Notificar('location refused'); });"));
    QTRY_COMPARE_WITH_TIMEOUT(browser.Messages.size(), 2, 20000);
    browser.Messages.sort();
    QCOMPARE(
        browser.Messages,
        (QStringList{QStringLiteral("Notificar:location refused"), QStringLiteral("Notificar:notifications denied")}));
}

void BrowserTest::testRegistrationRefusals()
{
    QVERIFY(!CefRegisterExtension(QStringLiteral("external"), QStringLiteral("var x;"), FHandler));
    QVERIFY(!CefRegisterExtension(QString(), QStringLiteral("var x;"), FHandler));
    QVERIFY(!CefRegisterExtension(QStringLiteral("another"), QStringLiteral("var x;"), nullptr));
}

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
