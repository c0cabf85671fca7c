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

constexpr int PRAZO_MS = 30000;

// Every function the launcher calls is defined; each call, and the rating-confirm click, is
// posted to the server before the function returns, so the server's list is the page's record.
inline const char* PaginaChat()
{
    return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Chat de teste</title><script>
function registrar(t) { var x = new XMLHttpRequest(); x.open('POST', '/registro', false); x.send(t); }
function chamada(nome, args) {
  return nome + '(' + Array.prototype.map.call(args, function (v) { return JSON.stringify(v); }).join(', ') + ')';
}
['closeChat', 'buildRemoteButton', 'notifySendPrintScreen', 'notifySendFile', 'enabledButton',
 'processfailSendFile', 'uploadFile', 'notifyEvent', 'sendInteractionToAttendant'].forEach(function (nome) {
  window[nome] = function () { registrar(chamada(nome, arguments)); };
});
</script></head>
<body><p>Chat de teste</p>
<button class="chat-widget-pz-btn-yes btn-pz-confirm btn-yes" onclick="registrar('rating-confirm')">Confirmar</button>
</body></html>)HTML";
}

// The chat service: the login page under any prefix, the same page with status 500 under
// /erro500/, and the page's record, where the record "lento" takes a second to be taken.
class ServidorChat {
public:
    explicit ServidorChat(const QString& APagina = QString::fromUtf8(PaginaChat()))
        : FPagina(APagina.toStdString())
    {
        FServer.Get(R"(/erro500/ChatWidget/Login/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(PaginaChat(), "text/html; charset=utf-8");
        });
        FServer.Get(R"(/ChatWidget/Login/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(FMutex);
            FCarregamentos << QString::fromStdString(req.target);
            // The page's records carry the case it was loaded in: a closing window of an earlier
            // case may still post one (its rating-confirm click) after the list was cleared.
            QString pagina = QString::fromStdString(FPagina);
            pagina.replace(QStringLiteral("'/registro'"), QStringLiteral("'/registro?caso=%1'").arg(FCaso));
            res.set_content(pagina.toStdString(), "text/html; charset=utf-8");
        });
        FServer.Post("/registro", [this](const httplib::Request& req, httplib::Response& res) {
            // A page held for a while in its synchronous request.
            if (req.body == "lento")
                std::this_thread::sleep_for(std::chrono::seconds(1));
            std::lock_guard lock(FMutex);
            if (!req.has_param("caso") || req.get_param_value("caso") == std::to_string(FCaso))
                FRegistros << QString::fromStdString(req.body);
            res.set_content("ok", "text/plain");
        });
        FPorta = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    ~ServidorChat()
    {
        FServer.stop();
        FThread.join();
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPorta); }
    QStringList Registros() const
    {
        std::lock_guard lock(FMutex);
        return FRegistros;
    }
    QStringList Carregamentos() const
    {
        std::lock_guard lock(FMutex);
        return FCarregamentos;
    }
    void Limpar()
    {
        std::lock_guard lock(FMutex);
        FRegistros.clear();
        FCarregamentos.clear();
        ++FCaso;
    }

private:
    std::string FPagina;
    httplib::Server FServer;
    int FPorta = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    QStringList FRegistros;
    QStringList FCarregamentos;
    int FCaso = 0;
};

// An address where nothing listens.
inline QString UrlSemServidor() { return QStringLiteral("http://127.0.0.1:%1").arg(test_support::FreePort()); }

// The runtime, once per process, with the bridge registered as the start-up callback does.
inline void IniciarRuntime()
{
    if (GlobalCEFApp)
        return;
    auto* app = new TCefApplication;
    const QString engine = QStringLiteral(PARVILON_TEST_ENGINE_DIR);
    app->FrameworkDirPath = engine;
    app->ResourcesDirPath = engine;
    app->LocalesDirPath = engine + QStringLiteral("/locales");
    static QTemporaryDir perfil;
    app->Cache = perfil.filePath(QStringLiteral("cache"));
    app->Cookies = perfil.filePath(QStringLiteral("cookies"));
    app->UserDataPath = perfil.filePath(QStringLiteral("User Data"));
    app->OnWebKitInitialized = std::make_shared<std::function<void()>>(RegistrarExtensaoNotificar);
    GlobalCEFApp = app;
    QVERIFY(app->StartMainProcess());
}

inline void SetarParametros(const QString& AUrl)
{
    TnParserParameters::SetarLinhaDeComando(
        QStringLiteral("\"PParvilonApp\" -Url %1 -IDAplicativo app7 -Name Ana -Email ana@example.com "
                       "-OrganizationCodeReference org9")
            .arg(AUrl));
}

// The chat window as the request handler opens it, with a probe that records each notification
// text reaching the browser side before the window takes it.
struct JanelaChat {
    std::unique_ptr<TnFrmChatParvilonClient> Janela;
    std::shared_ptr<QStringList> Recebidas = std::make_shared<QStringList>();

    explicit JanelaChat(const QString& AUrl)
    {
        SetarParametros(AUrl);
        Janela = std::make_unique<TnFrmChatParvilonClient>();
        Janela->Iniciar();
        TChromium* chromium = Janela->FChromiumWindow->ChromiumBrowser();
        auto original = chromium->OnProcessMessageReceived;
        auto recebidas = Recebidas;
        chromium->OnProcessMessageReceived = [original, recebidas](TChromium* s, TCefBrowser* b, TCefProcessId p,
                                                                   const ICefProcessMessage& m, bool& r) {
            *recebidas << m->GetString(0);
            original(s, b, p, m, r);
        };
        Janela->setWindowTitle(QStringLiteral("Parvilon - Atendimento"));
        Janela->resize(415, 450);
        Janela->Abrir();
    }

    QWidget* Pagina(const char* ANome) const { return Janela->findChild<QWidget*>(ANome); }
    bool EmModoChat() const
    {
        auto* pgc1 = Janela->findChild<QStackedWidget*>(QStringLiteral("pgc1"));
        return pgc1->currentWidget() == Pagina("ts1") && Janela->FChromiumWindow->isVisible();
    }
    bool EmModoLoading() const
    {
        auto* pgc1 = Janela->findChild<QStackedWidget*>(QStringLiteral("pgc1"));
        return pgc1->currentWidget() == Pagina("ts2") && !Janela->FChromiumWindow->isVisible();
    }
    QWebEnginePage* PaginaWeb() const
    {
        TCefBrowser* b = Janela->FChromiumWindow->ChromiumBrowser()->Browser();
        return b ? b->View()->page() : nullptr;
    }
    // Page script, as the page itself would run it.
    void Executar(const QString& AScript) const { PaginaWeb()->runJavaScript(AScript); }
    QVariant Avaliar(const QString& AScript) const
    {
        return test_support::runJavaScriptAndWait(*PaginaWeb(), AScript, PRAZO_MS).value_or(QVariant());
    }
    void Notificar(const QString& ATexto) const
    {
        Executar(QStringLiteral("external.Notificar(%1);").arg(Literal(ATexto)));
    }
    static QString Literal(const QString& ATexto)
    {
        QString s = ATexto;
        s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + s + u'\'';
    }
};

// What a dialog showed, and how the test answered it.
struct DialogoVisto {
    QString Titulo;
    QString Texto;
    QMessageBox::Icon Icone = QMessageBox::NoIcon;
    Qt::TextFormat Formato = Qt::AutoText;
    QStringList Botoes;
    // Where the box stood on its screen, as first seen.
    QRect Quadro;
    QRect Tela;
    bool Visto = false;
    int Quantos = 0;
};

inline QString SemAtalho(QString ATexto) { return ATexto.remove(u'&'); }

// Answers the next modal message box by the label of one of its buttons, once `APronto` holds.
// The dialog runs its own loop inside the window's code, so the answer comes from a timer.
inline std::shared_ptr<DialogoVisto> ResponderDialogo(const QString& ARotulo, std::function<bool()> APronto = {})
{
    auto visto = std::make_shared<DialogoVisto>();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, visto, ARotulo, APronto] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!visto->Visto) {
            visto->Visto = true;
            visto->Titulo = box->windowTitle();
            visto->Texto = box->text();
            visto->Icone = box->icon();
            visto->Formato = box->textFormat();
            visto->Quadro = box->frameGeometry();
            visto->Tela = box->screen()->availableGeometry();
            for (QAbstractButton* b : box->buttons())
                visto->Botoes << SemAtalho(b->text());
        }
        if (APronto && !APronto())
            return;
        for (QAbstractButton* b : box->buttons())
            if (SemAtalho(b->text()) == ARotulo) {
                timer->stop();
                timer->deleteLater();
                b->click();
                return;
            }
    });
    timer->start(10);
    return visto;
}

inline QString PastaScreenshots()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/temp/Parvilon_screenshots");
}

// A file in the screenshots folder, as a capture leaves it.
inline void CriarArquivoScreenshot()
{
    QDir().mkpath(PastaScreenshots());
    QFile f(PastaScreenshots() + QStringLiteral("/captura.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}

// The window's questions, and the page call that offers remote assistance.
inline const QString PERGUNTA_SAIR =
    QStringLiteral("O atendimento será encerrado. Deseja sair sem efetuar a avaliação? ");
inline const QString PERGUNTA_ERRO =
    QStringLiteral("Não foi possível conectar ao Brenhal Parvilon. Deseja abrir o chamado pelo seu navegador ? ");
inline const QString BUILD_REMOTE =
    QStringLiteral(R"(buildRemoteButton([{"id":"real","name":"VNC"},{"id":"anydesk","name":"Any Desk"}]))");

} // namespace chat_test
