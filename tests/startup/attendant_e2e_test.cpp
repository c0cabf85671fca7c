// The attendant's side of the development chat service against the real launcher with real
// Chromium: the attendant is driven through the endpoints its page uses, the user types into the
// chat window and answers its file dialog as a person would.

// Before the X11 headers of the fixture, whose macros clash with Qt's names.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <functional>
#include <unistd.h>

#include "gui_test_main.h"
#include "launcher_fixture.h"
#include "run_javascript.h"

using launcher::Launcher;
using test_support::DevServer;

namespace {

// The attendant, through the endpoints of the attendant's page.
class Attendant {
public:
    explicit Attendant(const DevServer& server)
        : FServer(server)
    {
    }

    bool Send(const QString& chat, const test_support::FormFields& fields) const
    {
        return FServer.SendAsAttendant(chat, fields) == 200;
    }

    // What the chat page recorded, as the attendant's page receives it.
    QStringList PageLines(const QString& chat) const
    {
        QStringList lines;
        const QByteArray transcript =
            FServer.Get("/_attendant/transcript?chat=" + QString::fromLatin1(QUrl::toPercentEncoding(chat))).body;
        for (const QByteArray& json : transcript.split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(json).object();
            if (event.value("type").toString() == "page")
                lines << event.value("line").toString();
        }
        return lines;
    }

    // Waits for a record matching `pattern`; its match, invalid when none came in time.
    QRegularExpressionMatch WaitForPageLine(const QString& chat, const QString& pattern, int timeoutMs = 60000) const
    {
        const QRegularExpression wanted(pattern);
        QRegularExpressionMatch found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& line : PageLines(chat))
                    if ((found = wanted.match(line)).hasMatch())
                        return true;
                return false;
            },
            timeoutMs);
        return found;
    }

    // A file at the address the page was given for it.
    QByteArray Fetch(const QString& url) const { return FServer.Fetch(QUrl(url)).body; }

private:
    const DevServer& FServer;
};

QString WaitForChatWindow(Launcher& app)
{
    QString window;
    (void)QTest::qWaitFor(
        [&] { return !(window = launcher::WindowsTitled(launcher::kChatTitle).value(0)).isEmpty() || !app.Running(); },
        30000);
    return window;
}

// Starts the launcher's chat against `server`; true once its page follows the attendant's side.
bool OpenChat(Launcher& app, const DevServer& server)
{
    app.Start(launcher::SampleUserKeys(server.Address()));
    if (WaitForChatWindow(app).isEmpty()) {
        qWarning("the chat window did not show");
        return false;
    }
    return server.WaitForEvent("chat-connected " + launcher::kSampleUserChat);
}

// Starts `server` and the launcher's chat against it, as most cases begin.
bool StartServiceAndChat(DevServer& server, Launcher& app) { return server.Start() && OpenChat(app, server); }

// Types a line into the focused field of `window` and sends it with Return.
void TypeLine(const QString& window, const QString& text)
{
    launcher::Xdotool({"windowfocus", "--sync", window});
    launcher::Xdotool({"type", "--delay", "20", text});
    launcher::Xdotool({"key", "Return"});
}

// Types `text` into the chat window until `arrived` says the page has it. Keys reach the page's
// field only once the window has handed it the keyboard focus, which a loaded machine may do after
// the first keys were typed; what reaches the page is still checked exactly.
bool TypeLineUntil(const QString& window, const QString& text, const std::function<bool(int)>& arrived)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        TypeLine(window, text);
        if (arrived(20000))
            return true;
    }
    return false;
}

// A chat page in headless Chromium, outside the launcher.
class BrowserChat {
public:
    explicit BrowserChat(const QString& url)
    {
        test_support::EndWithTheTest(FProcess);
        FProcess.start("chromium",
                       {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                        "--user-data-dir=" + FProfile.path(), "--remote-debugging-port=0", url});
    }
    ~BrowserChat()
    {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }

private:
    QTemporaryDir FProfile;
    QProcess FProcess;
};

// The attendant's page in Qt WebEngine, as a person would use it in a browser.
class AttendantPage {
public:
    bool Open(const DevServer& server, const QString& chat)
    {
        QSignalSpy loaded(&FPage, &QWebEnginePage::loadFinished);
        FPage.load(
            QUrl("http://" + server.Address() + "/atendente#" + QString::fromLatin1(QUrl::toPercentEncoding(chat))));
        return loaded.wait(30000) && loaded.first().first().toBool();
    }

    QVariant Run(const QString& script)
    {
        return test_support::runJavaScriptAndWait(FPage, script).value_or(QVariant());
    }

    bool WaitFor(const QString& condition, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return Run(condition).toBool(); }, timeoutMs);
    }

private:
    QWebEngineProfile FProfile;
    QWebEnginePage FPage{&FProfile};
};

} // namespace

class AttendantE2ETest : public QObject {
    Q_OBJECT

private slots:
    void messagesBothWays();
    void screenshotAndFileReachTheAttendant();
    void twoChatsAreKeptApart();
    void chatPageReconnectsWhenTheServiceRestarts();
    void attendantsPageAgainstTheLauncher();

private:
    QTemporaryDir FFiles;
};

void AttendantE2ETest::messagesBothWays()
{
    DevServer server;
    Launcher app;
    QVERIFY(StartServiceAndChat(server, app));
    const Attendant attendant(server);

    QVERIFY(attendant.Send(launcher::kSampleUserChat, {{"action", "message"}, {"text", "Bom dia, <b>Maria</b>!"}}));
    QVERIFY(server.WaitForEvent("page-event attendant-message Bom dia, <b>Maria</b>!"));
    // The page asked the launcher for attention (the window flashes).
    QVERIFY(server.WaitForEvent("notify OnReceiveMessage"));

    QVERIFY2(TypeLineUntil(WaitForChatWindow(app), "Preciso de ajuda com a nota fiscal",
                           [&](int timeoutMs) {
                               return attendant
                                   .WaitForPageLine(launcher::kSampleUserChat,
                                                    "^page-event client-message Preciso de ajuda com a nota fiscal$",
                                                    timeoutMs)
                                   .hasMatch();
                           }),
             qPrintable(attendant.PageLines(launcher::kSampleUserChat).join(QLatin1Char(10))));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
    QVERIFY(attendant.WaitForPageLine(launcher::kSampleUserChat, "^page-event rating-confirm clicked$").hasMatch());
}

void AttendantE2ETest::screenshotAndFileReachTheAttendant()
{
    DevServer server;
    Launcher app;
    QVERIFY(StartServiceAndChat(server, app));
    const Attendant attendant(server);

    QVERIFY(attendant.Send(launcher::kSampleUserChat, {{"action", "screenshot"}}));
    const auto screenshot = attendant.WaitForPageLine(launcher::kSampleUserChat,
                                                      R"re(^page-call uploadFile\("([^"]+\.jpg)", "([^"]+)"\)$)re");
    QVERIFY2(screenshot.hasMatch(), qPrintable(server.Events().join(QLatin1Char(10))));
    QVERIFY(attendant.Fetch(screenshot.captured(2)).startsWith("\xFF\xD8\xFF"));

    const QString file = FFiles.filePath("nota fiscal.txt");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("Nota 1234: valor R$ 10,00\n");
    out.close();
    QVERIFY(attendant.Send(launcher::kSampleUserChat, {{"action", "file"}, {"extensions", "txt;pdf"}}));
    QString dialog;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QString& w : launcher::VisibleWindowsOf(app.Pid()))
                         if (launcher::WindowName(w) == "Selecione um arquivo para enviar ao atendente")
                             dialog = w;
                     return !dialog.isEmpty();
                 },
                 30000),
             "the file dialog did not show");
    TypeLine(dialog, file);
    const auto sent = attendant.WaitForPageLine(launcher::kSampleUserChat,
                                                R"re(^page-call uploadFile\("nota fiscal.txt", "([^"]+)"\)$)re");
    QVERIFY2(sent.hasMatch(), qPrintable(server.Events().join(QLatin1Char(10))));
    QCOMPARE(attendant.Fetch(sent.captured(1)), QByteArray("Nota 1234: valor R$ 10,00\n"));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void AttendantE2ETest::twoChatsAreKeptApart()
{
    DevServer server;
    Launcher app;
    QVERIFY(StartServiceAndChat(server, app));
    const Attendant attendant(server);
    const QString other = "/ChatWidget/Login/77?Name=Jo%C3%A3o&Email=joao@example.com";
    BrowserChat browser("http://" + server.Address() + other);
    QVERIFY(server.WaitForEvent("chat-connected " + other));

    QVERIFY(attendant.Send(launcher::kSampleUserChat, {{"action", "message"}, {"text", "Para a Maria"}}));
    QVERIFY(attendant.Send(other, {{"action", "message"}, {"text", "Para o João"}}));
    QVERIFY(
        attendant.WaitForPageLine(launcher::kSampleUserChat, "^page-event attendant-message Para a Maria$").hasMatch());
    // Outside the launcher the page has no bridge: it says so instead of sending.
    QVERIFY(attendant.WaitForPageLine(other, "^notify-unavailable OnReceiveMessage$").hasMatch());
    QVERIFY(attendant.WaitForPageLine(other, "^page-event attendant-message Para o João$").hasMatch());

    QVERIFY(!attendant.PageLines(launcher::kSampleUserChat).join('\n').contains("João"));
    QVERIFY(!attendant.PageLines(other).join('\n').contains("Maria"));
    QVERIFY(attendant.PageLines(launcher::kSampleUserChat).contains("notify OnReceiveMessage"));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void AttendantE2ETest::chatPageReconnectsWhenTheServiceRestarts()
{
    const quint16 port = test_support::FreePort();
    auto server = std::make_unique<DevServer>();
    QVERIFY(server->Start({"--port", QString::number(port)}));
    Launcher app;
    QVERIFY(OpenChat(app, *server));

    server.reset();
    server = std::make_unique<DevServer>();
    QVERIFY(server->Start({"--port", QString::number(port)}));
    QVERIFY2(server->WaitForEvent("chat-connected " + launcher::kSampleUserChat, 60000),
             "the chat page did not reconnect");
    // The page was not loaded again: it went on where it was.
    QVERIFY(!server->Events().join('\n').contains("page-load "));

    const Attendant attendant(*server);
    QVERIFY(attendant.Send(launcher::kSampleUserChat, {{"action", "message"}, {"text", "Voltamos"}}));
    QVERIFY(server->WaitForEvent("page-event attendant-message Voltamos"));
    QVERIFY(server->WaitForEvent("notify OnReceiveMessage"));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
}

void AttendantE2ETest::attendantsPageAgainstTheLauncher()
{
    DevServer server;
    Launcher app;
    QVERIFY(StartServiceAndChat(server, app));
    AttendantPage attendant;
    QVERIFY(attendant.Open(server, launcher::kSampleUserChat));
    QVERIFY(attendant.WaitFor("document.querySelector('#chat-list button.selected.online') !== null"));

    attendant.Run("document.getElementById('message-text').value = 'Olá, Maria!';"
                  "document.querySelector('#send-form button').click()");
    QVERIFY(server.WaitForEvent("page-event attendant-message Olá, Maria!"));
    QVERIFY(server.WaitForEvent("notify OnReceiveMessage"));

    QVERIFY(TypeLineUntil(WaitForChatWindow(app), "Bom dia", [&](int timeoutMs) {
        return attendant.WaitFor("document.getElementById('transcript').textContent.includes('Cliente: Bom dia')",
                                 timeoutMs);
    }));

    // The screenshot arrives as a thumbnail the attendant's browser can show: a real picture.
    attendant.Run("document.querySelector('[data-action=\"screenshot\"]').click()");
    QVERIFY(attendant.WaitFor("(() => { const img = document.querySelector('#transcript img.thumbnail');"
                              " return img !== null && img.complete && img.naturalWidth > 0; })()"));
    QVERIFY(
        attendant.Run("document.querySelector('#transcript a.uploaded-file').textContent").toString().endsWith(".jpg"));

    QCOMPARE(app.CloseAndWaitForExit(launcher::kChatTitle), 0);
    QVERIFY(attendant.WaitFor(
        "document.getElementById('transcript').textContent.includes('O cliente confirmou a avaliação.')"));
    QVERIFY(attendant.WaitFor("document.querySelector('#chat-list button.selected.offline') !== null"));
}

PARVILON_GUI_TEST_MAIN(AttendantE2ETest)
#include "attendant_e2e_test.moc"
