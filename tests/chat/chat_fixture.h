#pragma once

// What the chat tests share: a local chat service with a page that reports every call the
// launcher makes, the runtime started once, the chat window opened the way the request handler
// opens it, a probe on the messages that reach the browser side, and dialogs answered by label.

#include "cef_application.h"
#include "cef_chromium.h"
#include "fake_default_browser.h"
#include "nFrmChatParvilonClient_U.h"
#include "nParvilonClasses_U.h"
#include "free_port.h"
#include "run_javascript.h"
#include "running_processes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace chat_test {

constexpr int kTimeoutMs = 30000;

// Every function the launcher calls is defined; each call, and the rating-confirm click, is
// posted to the server before the function returns, so the server's list is the page's record.
inline const char* ChatPage()
{
    return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Chat de teste</title><script>
function record(t) { var x = new XMLHttpRequest(); x.open('POST', '/record', false); x.send(t); }
function callText(name, args) {
  return name + '(' + Array.prototype.map.call(args, function (v) { return JSON.stringify(v); }).join(', ') + ')';
}
['closeChat', 'buildRemoteButton', 'notifySendPrintScreen', 'notifySendFile', 'enabledButton',
 'processfailSendFile', 'uploadFile', 'notifyEvent', 'sendInteractionToAttendant'].forEach(function (name) {
  window[name] = function () { record(callText(name, arguments)); };
});
</script></head>
<body><p>Chat de teste</p>
<button class="chat-widget-pz-btn-yes btn-pz-confirm btn-yes" onclick="record('rating-confirm')">Confirmar</button>
</body></html>)HTML";
}

// The chat service: the login page under any prefix, the same page with status 500 under
// /erro500/, and the page's record, where the record "slow" takes a second to be taken.
class ChatService {
public:
    explicit ChatService(const QString& APage = QString::fromUtf8(ChatPage()))
        : FPage(APage.toStdString())
    {
        FServer.Get(R"(/erro500/ChatWidget/Login/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(ChatPage(), "text/html; charset=utf-8");
        });
        FServer.Get(R"(/ChatWidget/Login/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(FMutex);
            FLoads << QString::fromStdString(req.target);
            // The page's records carry the case it was loaded in: a closing window of an earlier
            // case may still post one (its rating-confirm click) after the list was cleared.
            QString page = QString::fromStdString(FPage);
            page.replace(QStringLiteral("'/record'"), QStringLiteral("'/record?case=%1'").arg(FCase));
            res.set_content(page.toStdString(), "text/html; charset=utf-8");
        });
        FServer.Post("/record", [this](const httplib::Request& req, httplib::Response& res) {
            // A page held for a while in its synchronous request.
            if (req.body == "slow")
                std::this_thread::sleep_for(std::chrono::seconds(1));
            std::lock_guard lock(FMutex);
            if (!req.has_param("case") || req.get_param_value("case") == std::to_string(FCase))
                FRecords << QString::fromStdString(req.body);
            res.set_content("ok", "text/plain");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    ~ChatService()
    {
        FServer.stop();
        FThread.join();
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    QStringList Records() const
    {
        std::lock_guard lock(FMutex);
        return FRecords;
    }
    QStringList Loads() const
    {
        std::lock_guard lock(FMutex);
        return FLoads;
    }
    void Clear()
    {
        std::lock_guard lock(FMutex);
        FRecords.clear();
        FLoads.clear();
        ++FCase;
    }

private:
    std::string FPage;
    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    QStringList FRecords;
    QStringList FLoads;
    int FCase = 0;
};

// An address where nothing listens.
inline QString UnreachableUrl() { return QStringLiteral("http://127.0.0.1:%1").arg(test_support::FreePort()); }

// The runtime, once per process, with the bridge registered as the start-up callback does.
inline void StartRuntime()
{
    if (GlobalCEFApp)
        return;
    auto* app = new TCefApplication;
    const QString engine = QStringLiteral(PARVILON_TEST_ENGINE_DIR);
    app->FrameworkDirPath = engine;
    app->ResourcesDirPath = engine;
    app->LocalesDirPath = engine + QStringLiteral("/locales");
    static QTemporaryDir profile;
    app->Cache = profile.filePath(QStringLiteral("cache"));
    app->Cookies = profile.filePath(QStringLiteral("cookies"));
    app->UserDataPath = profile.filePath(QStringLiteral("User Data"));
    app->OnWebKitInitialized = std::make_shared<std::function<void()>>(RegistrarExtensaoNotificar);
    GlobalCEFApp = app;
    QVERIFY(app->StartMainProcess());
}

inline void SetLaunchParameters(const QString& AUrl)
{
    TnParserParameters::SetarLinhaDeComando(
        QStringLiteral("\"PParvilonApp\" -Url %1 -IDAplicativo app7 -Name Ana -Email ana@example.com "
                       "-OrganizationCodeReference org9")
            .arg(AUrl));
}

// The chat window as the request handler opens it, with a probe that records each notification
// text reaching the browser side before the window takes it.
struct ChatWindow {
    std::unique_ptr<TnFrmChatParvilonClient> Window;
    std::shared_ptr<QStringList> Received = std::make_shared<QStringList>();

    explicit ChatWindow(const QString& AUrl)
    {
        SetLaunchParameters(AUrl);
        Window = std::make_unique<TnFrmChatParvilonClient>();
        Window->Iniciar();
        TChromium* chromium = Window->FChromiumWindow->ChromiumBrowser();
        auto original = chromium->OnProcessMessageReceived;
        auto received = Received;
        chromium->OnProcessMessageReceived = [original, received](TChromium* s, TCefBrowser* b, TCefProcessId p,
                                                                  const ICefProcessMessage& m, bool& r) {
            *received << m->GetString(0);
            original(s, b, p, m, r);
        };
        Window->setWindowTitle(QStringLiteral("Parvilon - Atendimento"));
        Window->resize(415, 450);
        Window->Abrir();
    }

    QWidget* TabPage(const char* AName) const { return Window->findChild<QWidget*>(AName); }
    bool InChatMode() const
    {
        auto* pgc1 = Window->findChild<QStackedWidget*>(QStringLiteral("pgc1"));
        return pgc1->currentWidget() == TabPage("ts1") && Window->FChromiumWindow->isVisible();
    }
    bool InLoadingMode() const
    {
        auto* pgc1 = Window->findChild<QStackedWidget*>(QStringLiteral("pgc1"));
        return pgc1->currentWidget() == TabPage("ts2") && !Window->FChromiumWindow->isVisible();
    }
    QWebEnginePage* WebPage() const
    {
        TCefBrowser* b = Window->FChromiumWindow->ChromiumBrowser()->Browser();
        return b ? b->View()->page() : nullptr;
    }
    // Page script, as the page itself would run it.
    void RunScript(const QString& AScript) const { WebPage()->runJavaScript(AScript); }
    QVariant Evaluate(const QString& AScript) const
    {
        return test_support::runJavaScriptAndWait(*WebPage(), AScript, kTimeoutMs).value_or(QVariant());
    }
    void Notify(const QString& AText) const
    {
        RunScript(QStringLiteral("external.Notificar(%1);").arg(Literal(AText)));
    }
    static QString Literal(const QString& AText)
    {
        QString s = AText;
        s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + s + u'\'';
    }
};

// What a dialog showed, and how the test answered it.
struct SeenDialog {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
    QStringList Buttons;
    // Where the box stood on its screen, as first seen.
    QRect Frame;
    QRect Screen;
    bool Seen = false;
};

inline QString WithoutMnemonic(QString AText) { return AText.remove(u'&'); }

// Answers the next modal message box by the label of one of its buttons, once `AReady` holds.
// The dialog runs its own loop inside the window's code, so the answer comes from a timer.
inline std::shared_ptr<SeenDialog> AnswerDialog(const QString& ALabel, std::function<bool()> AReady = {})
{
    auto dialog = std::make_shared<SeenDialog>();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, ALabel, AReady] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!dialog->Seen) {
            dialog->Seen = true;
            dialog->Title = box->windowTitle();
            dialog->Text = box->text();
            dialog->Icon = box->icon();
            dialog->Format = box->textFormat();
            dialog->Frame = box->frameGeometry();
            dialog->Screen = box->screen()->availableGeometry();
            for (QAbstractButton* b : box->buttons())
                dialog->Buttons << WithoutMnemonic(b->text());
        }
        if (AReady && !AReady())
            return;
        for (QAbstractButton* b : box->buttons())
            if (WithoutMnemonic(b->text()) == ALabel) {
                timer->stop();
                timer->deleteLater();
                b->click();
                return;
            }
    });
    timer->start(10);
    return dialog;
}

inline QString ScreenshotsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/temp/Parvilon_screenshots");
}

// A file in the screenshots folder, as a capture leaves it.
inline void CreateScreenshotFile()
{
    QDir().mkpath(ScreenshotsFolder());
    QFile f(ScreenshotsFolder() + QStringLiteral("/captura.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}

// The window's questions, and the page call that offers remote assistance.
inline const QString kLeaveQuestion =
    QStringLiteral("O atendimento será encerrado. Deseja sair sem efetuar a avaliação? ");
inline const QString kLoadErrorQuestion =
    QStringLiteral("Não foi possível conectar ao Brenhal Parvilon. Deseja abrir o chamado pelo seu navegador ? ");
inline const QString kBuildRemoteCall =
    QStringLiteral(R"(buildRemoteButton([{"id":"real","name":"VNC"},{"id":"anydesk","name":"Any Desk"}]))");

} // namespace chat_test
