// The real launcher opening its windows with real Chromium against the development chat
// service: what they load, where they stand, and the load-error question.

#include "launcher_fixture.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

using launcher::Keys;
using launcher::Launcher;
using launcher::OpenServicePage;
using test_support::DevServer;

namespace {

// A local service that hands each readable connection to its answerer.
class LocalService {
public:
    explicit LocalService(std::function<void(QTcpSocket*)> AAnswerer)
        : FAnswerer(std::move(AAnswerer))
    {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { FAnswerer(s); });
        });
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }

private:
    std::function<void(QTcpSocket*)> FAnswerer;
    QTcpServer FServer;
};

// A chat service whose page sets a cookie kept for a day and, while loading, makes a
// synchronous request that gets no answer; it notes the cookies each page request brings.
class HoldingService {
public:
    QString Address() const { return FService.Address(); }
    bool Holding() const { return FHolding; }
    // The Cookie header of each page request, empty when it had none.
    QStringList Cookies() const { return FCookies; }
    // The same for the held request, which the page makes once the browser has its cookie.
    QStringList HeldCookies() const { return FHeldCookies; }

private:
    void Answer(QTcpSocket* s)
    {
        const QByteArray request = s->readAll();
        QString cookie;
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("cookie:"))
                cookie = QString::fromLatin1(line.mid(7).trimmed());
        if (request.startsWith("GET /retem")) {
            FHeldCookies << cookie;
            FHolding = true; // never answered
            return;
        }
        FCookies << cookie;
        const QByteArray page = "<!doctype html><html><body><script>"
                                "var x = new XMLHttpRequest(); x.open('GET', '/retem', false); x.send();"
                                "</script></body></html>";
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                 "Set-Cookie: sessao=guardada; Max-Age=86400; Path=/\r\nContent-Length: "
                 + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        s->disconnectFromHost();
    }

    LocalService FService{[this](QTcpSocket* s) { Answer(s); }};
    bool FHolding = false;
    QStringList FCookies;
    QStringList FHeldCookies;
};

// A chat service whose login page sets a cookie kept for a day; it notes the cookies each page
// request brings.
class CookieService {
public:
    QString Address() const { return FService.Address(); }
    // The Cookie header of each login page request, empty when it had none.
    QStringList Cookies() const { return FCookies; }
    // The same for the picture the page asks for once the browser has taken the page's answer,
    // its cookie included.
    QStringList PictureCookies() const { return FPictureCookies; }

private:
    void Answer(QTcpSocket* s)
    {
        QByteArray& request = FPending[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        QString cookie;
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("cookie:"))
                cookie = QString::fromLatin1(line.mid(7).trimmed());
        if (request.startsWith("GET /ChatWidget/"))
            FCookies << cookie;
        else if (request.startsWith("GET /depois.png"))
            FPictureCookies << cookie;
        FPending.remove(s);
        const QByteArray page = "<!doctype html><html><body>chat<img src=\"/depois.png\"></body></html>";
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                 "Set-Cookie: sessao=guardada; Max-Age=86400; Path=/\r\nContent-Length: "
                 + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        s->disconnectFromHost();
    }

    QHash<QTcpSocket*, QByteArray> FPending;
    QStringList FCookies;
    QStringList FPictureCookies;
    LocalService FService{[this](QTcpSocket* s) { Answer(s); }};
};

// Qt replaces a window's native id once after it first shows: look it up again when acting on it.
QString Current(const QString& title) { return launcher::WindowsTitled(title).value(0); }

// The chat window's id once it shows; empty when the launcher ended first or it never showed.
QString WaitForChatWindow(Launcher& app)
{
    QString window;
    (void)QTest::qWaitFor([&] { return !(window = Current(launcher::kChatTitle)).isEmpty() || !app.Running(); }, 30000);
    return window;
}

} // namespace

class LauncherWindowE2ETest : public QObject {
    Q_OBJECT

private slots:
    void servicePageLoadsWithHostFlagAndStandsBottomRight();
    void chatWindowLoadsLoginAndStandsBottomRight();
    void chatClosedWhileItsPageWaitsOnARequestEnds();
    void engineReportOnlyWhenAskedFor_data();
    void engineReportOnlyWhenAskedFor();
    void cookieSetJustBeforeClosingReachesTheNextRun();
    void capitalTrueOpensTheWindowInstead();
    void unreachableServiceOffersTheDefaultBrowser_data();
    void unreachableServiceOffersTheDefaultBrowser();
    void listarBesideAnOpenNovoOpensASecondWindow();
    void secondNovoLaunchOpensNoSecondWindow();
    void unreadableAddressAsksTheLoadErrorQuestion_data();
    void unreadableAddressAsksTheLoadErrorQuestion();
};

void LauncherWindowE2ETest::servicePageLoadsWithHostFlagAndStandsBottomRight()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    const QString window = OpenServicePage(app, Keys(server.Address()), "novo", launcher::kNovoTitle);
    QVERIFY2(!window.isEmpty(), "the service page window did not show");
    // The start page forwards to the address followed by "/".
    QVERIFY(server.WaitForEvent("request GET /api/servicos/novo?token=TK123&isBrenhal=true/"));
    QTRY_COMPARE_WITH_TIMEOUT(launcher::Geometry(Current(launcher::kNovoTitle)), QRect(1500, 520, 420, 510), 30000);

    QCOMPARE(app.CloseAndWaitForExit(launcher::kNovoTitle), 0);
    QCOMPARE(app.Opened(), QStringList());
}

void LauncherWindowE2ETest::chatWindowLoadsLoginAndStandsBottomRight()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    QStringList keys = Keys(server.Address());
    keys.removeLast();
    keys.removeLast(); // no token: the login path carries the user's values
    app.Start(keys);
    QVERIFY2(!WaitForChatWindow(app).isEmpty(), "the chat window did not show");
    QVERIFY(server.WaitForEvent("request GET /ChatWidget/Login/42?Name=Maria&Email=maria@example.com"
                                "&OrganizationCodeReference=ORG7"
                                "&StayConnected=false&EmptySubject=false&StartChat=false"));
    QTRY_COMPARE_WITH_TIMEOUT(launcher::Geometry(Current(launcher::kChatTitle)), QRect(1505, 580, 415, 450), 30000);
    // the page's own script has run: its rating button listens
    QVERIFY(server.WaitForEvent("page-load /ChatWidget/Login/42?Name=Maria&Email=maria@example.com"
                                "&OrganizationCodeReference=ORG7"
                                "&StayConnected=false&EmptySubject=false&StartChat=false"));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
    // Closing clicks the page's rating confirmation before the process ends.
    QVERIFY(server.WaitForEvent("page-event rating-confirm clicked"));
    QCOMPARE(app.Opened(), QStringList());
}

void LauncherWindowE2ETest::engineReportOnlyWhenAskedFor_data()
{
    QTest::addColumn<QString>("debug"); // PARVILON_DEBUG_ENGINE, empty: not set
    QTest::newRow("quiet") << "";
    QTest::newRow("asked for") << "1";
}

void LauncherWindowE2ETest::engineReportOnlyWhenAskedFor()
{
    QFETCH(QString, debug);
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    QProcessEnvironment env;
    if (!debug.isEmpty())
        env.insert(QStringLiteral("PARVILON_DEBUG_ENGINE"), debug);
    app.KeepErrors();
    app.Start(Keys(server.Address()), env);
    QVERIFY2(!WaitForChatWindow(app).isEmpty(), "the chat window did not show");
    QVERIFY(
        QTest::qWaitFor([&] { return !server.Events().filter(QRegularExpression("^page-load ")).isEmpty(); }, 30000));
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
    const QByteArray errors = app.Errors();
    if (debug.isEmpty()) {
        QVERIFY2(!errors.contains("qt.webenginecontext"), errors.constData());
        QVERIFY2(!errors.contains("Cannot use V8 Proxy resolver"), errors.constData());
        QVERIFY2(!errors.contains(":ERROR:"), errors.constData());
    } else {
        QVERIFY2(errors.contains("qt.webenginecontext"), errors.constData());
    }
}

void LauncherWindowE2ETest::chatClosedWhileItsPageWaitsOnARequestEnds()
{
    HoldingService service;
    Launcher app;
    app.Start({"-Url", service.Address(), "-token", "TK123"});
    QVERIFY2(QTest::qWaitFor([&] { return service.Holding() || !app.Running(); }, 30000),
             "the page did not make its request");
    QVERIFY2(!WaitForChatWindow(app).isEmpty(), "the chat window did not show");
    QCOMPARE(service.HeldCookies(), QStringList{QStringLiteral("sessao=guardada")});

    // The engine's own end never comes while the page waits: its cookie is written before.
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
    app.Start({"-Url", service.Address(), "-token", "TK123"});
    QTRY_COMPARE_WITH_TIMEOUT(service.Cookies().size(), 2, 30000);
    QCOMPARE(service.Cookies().last(), QStringLiteral("sessao=guardada"));
    QTRY_COMPARE_WITH_TIMEOUT(service.HeldCookies().size(), 2, 30000);
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void LauncherWindowE2ETest::cookieSetJustBeforeClosingReachesTheNextRun()
{
    CookieService service;
    Launcher app;
    app.Start({"-Url", service.Address(), "-token", "TK123"});
    QVERIFY2(!WaitForChatWindow(app).isEmpty(), "the chat window did not show");
    QTRY_COMPARE_WITH_TIMEOUT(service.Cookies(), QStringList{QString()}, 30000);
    // The page's request alone does not mean the browser has its answer yet: once the page's
    // picture is asked for with the cookie, the browser holds it.
    QTRY_VERIFY_WITH_TIMEOUT(service.PictureCookies().contains(QStringLiteral("sessao=guardada")), 30000);
    // Closed at once, long before the engine's own periodic write of its cookie store.
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);

    app.Start({"-Url", service.Address(), "-token", "TK123"});
    QTRY_COMPARE_WITH_TIMEOUT(service.Cookies().size(), 2, 30000);
    QCOMPARE(service.Cookies().last(), QStringLiteral("sessao=guardada"));
    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void LauncherWindowE2ETest::capitalTrueOpensTheWindowInstead()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher app;
    app.Start(Keys(server.Address()) + QStringList{"-abrir_browser", "TRUE"});
    QVERIFY2(!WaitForChatWindow(app).isEmpty(), "the chat window did not show");
    QVERIFY(server.WaitForEvent("request GET /ChatWidget/Login/TK123"
                                "&StayConnected=false&EmptySubject=false&StartChat=false"));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
    QCOMPARE(app.Opened(), QStringList());
}

void LauncherWindowE2ETest::unreachableServiceOffersTheDefaultBrowser_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Sim (Return) opens the address without the host flag") << "Return" << true;
    QTest::newRow("Não (Escape) opens nothing") << "Escape" << false;
}

void LauncherWindowE2ETest::unreachableServiceOffersTheDefaultBrowser()
{
    QFETCH(QString, key);
    QFETCH(bool, opens);

    const QString unreachable = launcher::UnreachableAddress();
    Launcher app;
    const QString window = OpenServicePage(app, Keys(unreachable), "novo", launcher::kNovoTitle);
    QVERIFY2(!window.isEmpty(), "the service page window did not show");
    QVERIFY2(app.Answer("Parvilon", key), "the load-error question did not show");

    QCOMPARE(app.WaitForExit(), 0);
    const QStringList expected{"http://" + unreachable + "/api/servicos/novo?token=TK123"};
    QCOMPARE(app.Opened(), opens ? expected : QStringList());
}

void LauncherWindowE2ETest::listarBesideAnOpenNovoOpensASecondWindow()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher novoLauncher;
    const QString first = OpenServicePage(novoLauncher, Keys(server.Address()), "novo", launcher::kNovoTitle);
    QVERIFY2(!first.isEmpty(), "the service request window did not show");

    Launcher listarLauncher;
    const QString second = OpenServicePage(listarLauncher, Keys(server.Address()), "listar", launcher::kListarTitle);
    QVERIFY2(!second.isEmpty(), "the service list window did not open beside the other");
    QVERIFY(server.WaitForEvent("request GET /api/servicos/listar?token=TK123&isBrenhal=true/"));
    QVERIFY(novoLauncher.Running());
    QCOMPARE(launcher::WindowsTitled(launcher::kNovoTitle).size(), 1);
    QCOMPARE(launcher::WindowsTitled(launcher::kListarTitle).size(), 1);
}

void LauncherWindowE2ETest::secondNovoLaunchOpensNoSecondWindow()
{
    DevServer server;
    QVERIFY(server.Start());
    Launcher first;
    const QString window = OpenServicePage(first, Keys(server.Address()), "novo", launcher::kNovoTitle);
    QVERIFY2(!window.isEmpty(), "the service request window did not show");

    // The same title: past its kind's box, the second launch brings the first window forward
    // and ends without a window of its own.
    Launcher second;
    second.Start(Keys(server.Address()) + QStringList{QStringLiteral("-servico_tipo"), QStringLiteral("novo")});
    const QString kindBox = second.WaitForNewWindow();
    QVERIFY2(!kindBox.isEmpty(), "the service kind's box did not show");
    launcher::PressKey(kindBox, QStringLiteral("Return"));
    QCOMPARE(second.WaitForExit(), 0);
    QCOMPARE(second.Opened(), QStringList());
    QVERIFY(first.Running());
    QCOMPARE(launcher::WindowsTitled(launcher::kNovoTitle).size(), 1);
    QVERIFY(launcher::VisibleWindowsOf(first.Pid()).contains(Current(launcher::kNovoTitle)));
}

void LauncherWindowE2ETest::unreadableAddressAsksTheLoadErrorQuestion_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("letter O in the port") << "http://127.0.0.1:8O80";
    QTest::newRow("port beyond 65535") << "http://127.0.0.1:99999";
    QTest::newRow("blank in the host") << "http://exa mple.com";
    QTest::newRow("IPv6 address not closed") << "http://[::1";
}

// The engine cannot even start such a load; the user gets the question of a failed one.
void LauncherWindowE2ETest::unreadableAddressAsksTheLoadErrorQuestion()
{
    QFETCH(QString, url);
    Launcher app;
    app.Start({"-Url", url, "-token", "TK123"});
    QVERIFY2(app.Answer("Brenhal Parvilon", "Escape"), "the load-error question did not show");
    QCOMPARE(app.WaitForExit(), 0);
    QCOMPARE(app.Opened(), QStringList());
}

QTEST_GUILESS_MAIN(LauncherWindowE2ETest)
#include "launcher_window_e2e_test.moc"
