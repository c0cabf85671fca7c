// A notification's round trip, page -> launcher -> page script ("OnOpenCall", answered by the
// launcher with buildRemoteButton), against a bare Qt WebChannel echo (a page calls a host
// object's slot, which runs a page script) in the same process, with the same runtime profile.
// Usage: chat_roundtrip_bench [round trips per run] [runs]

#include "chat_fixture.h"

#include <QSignalSpy>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace chat_test;

namespace {

// The page runs the round trips itself and keeps the elapsed time in window.resultado.
const char* const LACO = R"JS(
var feitas = 0, total = 0, inicio = 0; window.resultado = null;
function iniciar(n, enviar) { feitas = 0; total = n; window.resultado = null; window.enviar = enviar;
  inicio = performance.now(); enviar(); }
function voltou() { if (++feitas < total) window.enviar(); else window.resultado = performance.now() - inicio; }
)JS";

QString PaginaChatBench()
{
    return QStringLiteral("<!doctype html><html><head><script>%1"
                          "function buildRemoteButton() { voltou(); }</script></head><body>chat</body></html>")
        .arg(QString::fromUtf8(LACO));
}

QString PaginaEco()
{
    return QStringLiteral("<!doctype html><html><head><script>%1"
                          "function pong() { voltou(); }</script></head><body>eco</body></html>")
        .arg(QString::fromUtf8(LACO));
}

class Eco : public QObject {
    Q_OBJECT
public:
    explicit Eco(QWebEnginePage* APage)
        : FPage(APage)
    {
    }
    Q_INVOKABLE void ping() { FPage->runJavaScript(QStringLiteral("pong()")); }

private:
    QWebEnginePage* FPage;
};

double Medir(QWebEnginePage* APage, const QString& AEnviar, int AQuantas)
{
    APage->runJavaScript(QStringLiteral("iniciar(%1, %2)").arg(AQuantas).arg(AEnviar));
    QVariant resultado;
    QDeadlineTimer prazo(120000);
    while (!prazo.hasExpired()) {
        bool pronto = false;
        APage->runJavaScript(QStringLiteral("window.resultado"), [&](const QVariant& v) {
            resultado = v;
            pronto = true;
        });
        while (!pronto)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (resultado.isValid() && !resultado.isNull())
            return resultado.toDouble() * 1000.0 / AQuantas;
        QTest::qWait(20);
    }
    return -1;
}

double Mediana(std::vector<double> AValores)
{
    std::sort(AValores.begin(), AValores.end());
    return AValores[AValores.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int quantas = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int rodadas = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    StartRuntime();

    ChatService servidor(PaginaChatBench());
    ChatWindow chat(servidor.Url());
    QDeadlineTimer prazo(60000);
    while (!chat.InChatMode() && !prazo.hasExpired())
        QTest::qWait(10);

    QWebEngineView vista;
    auto* pagina = new QWebEnginePage(GlobalCEFApp->Profile(), &vista);
    vista.setPage(pagina);
    QFile biblioteca(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    biblioteca.open(QIODevice::ReadOnly);
    QWebEngineScript canal;
    canal.setInjectionPoint(QWebEngineScript::DocumentCreation);
    canal.setWorldId(QWebEngineScript::MainWorld);
    canal.setSourceCode(
        QString::fromUtf8(biblioteca.readAll())
        + QStringLiteral("\nnew QWebChannel(qt.webChannelTransport, function (c) { window.eco = c.objects.eco; });"));
    pagina->scripts().insert(canal);
    QWebChannel webChannel;
    Eco eco(pagina);
    webChannel.registerObject(QStringLiteral("eco"), &eco);
    pagina->setWebChannel(&webChannel);
    QSignalSpy carregada(pagina, &QWebEnginePage::loadFinished);
    pagina->setHtml(PaginaEco(), QUrl(servidor.Url() + QStringLiteral("/eco")));
    vista.show();
    carregada.wait(60000);
    prazo = QDeadlineTimer(60000);
    while (!prazo.hasExpired()) {
        bool pronto = false, temEco = false;
        pagina->runJavaScript(QStringLiteral("!!window.eco"), [&](const QVariant& v) {
            temEco = v.toBool();
            pronto = true;
        });
        while (!pronto)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (temEco)
            break;
        QTest::qWait(10);
    }

    const QString enviarChat = QStringLiteral("function () { external.Notificar('OnOpenCall'); }");
    const QString enviarEco = QStringLiteral("function () { window.eco.ping(); }");
    Medir(chat.WebPage(), enviarChat, 50);
    Medir(pagina, enviarEco, 50);
    std::vector<double> usChat, usEco;
    for (int i = 0; i < rodadas; ++i) {
        usChat.push_back(Medir(chat.WebPage(), enviarChat, quantas));
        usEco.push_back(Medir(pagina, enviarEco, quantas));
        if (usChat.back() < 0 || usEco.back() < 0) {
            std::fprintf(stderr, "run %d did not finish\n", i + 1);
            return 1;
        }
    }
    const double c = Mediana(usChat), e = Mediana(usEco);
    std::printf("round trips: %d per run, %d runs (median)\n", quantas, rodadas);
    std::printf("notification round trip (page -> launcher -> page script): chat %.1f us, "
                "bare Qt WebChannel echo %.1f us, ratio %.2f\n",
                c, e, c / e);
    chat.Window->SetConfirmarSair(false);
    chat.Window->close();
    return 0;
}

#include "chat_roundtrip_bench.moc"
