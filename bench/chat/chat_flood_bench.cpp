// A page of another origin reached from the chat floods the bridge: 2,000 external.Notificar
// calls per timer turn for N seconds. Prints the process's resident memory when that page has
// loaded, at the end of the flood and a few seconds after it stopped.
// Usage: chat_flood_bench [seconds of flooding, default 30]

#include "chat_fixture.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace chat_test;

namespace {

const char* const PAGINA_ALHEIA = R"HTML(<!doctype html><html><head><title>alheia</title><script>
var turnos = 0, timer = null;
function inundar() { timer = setInterval(function () {
  for (var i = 0; i < 2000; ++i) external.Notificar('OnReceiveMessage');
  ++turnos; }, 0); }
function parar() { clearInterval(timer); return turnos; }
</script></head><body>alheia</body></html>)HTML";

long RssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

bool Esperar(const std::function<bool()>& ACondicao, int AMs) { return QTest::qWaitFor(ACondicao, AMs); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int segundos = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    StartRuntime();

    ChatService servico;
    ChatService alheio(QString::fromUtf8(PAGINA_ALHEIA));
    ChatWindow chat(servico.Url());
    if (!Esperar([&] { return chat.InChatMode(); }, 60000)) {
        std::fprintf(stderr, "the chat page did not load\n");
        return 1;
    }
    chat.RunScript(QStringLiteral("location.href = '%1/ChatWidget/Login/alheia'").arg(alheio.Url()));
    if (!Esperar([&] { return chat.Evaluate(QStringLiteral("document.title")).toString() == QLatin1String("alheia"); },
                 60000)) {
        std::fprintf(stderr, "the foreign page did not load\n");
        return 1;
    }
    QTest::qWait(2000);
    const long antes = RssKiB();
    chat.RunScript(QStringLiteral("inundar()"));
    QTest::qWait(segundos * 1000);
    const long fim = RssKiB();
    const int turnos = chat.Evaluate(QStringLiteral("parar()")).toInt();
    QTest::qWait(5000);
    const long depois = RssKiB();

    std::printf("flood: %d s, %d timer turns of 2,000 calls (%lld calls)\n", segundos, turnos,
                static_cast<long long>(turnos) * 2000);
    std::printf("resident memory: %ld MiB before, %ld MiB at the end (x%.2f), %ld MiB 5 s after it stopped\n",
                antes / 1024, fim / 1024, antes > 0 ? double(fim) / double(antes) : 0.0, depois / 1024);
    return 0;
}
