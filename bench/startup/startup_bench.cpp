// Process start to the service page's load end, and peak memory: the launcher's "novo" launch
// against a minimal Qt WebEngine program loading the same page, alternating in one run.
// The launcher first shows the service kind's box; it is answered at once through xdotool and
// the time it stood open, from its window's mapping seen on the X server, is left out of the
// launcher's figure.
// Usage: startup_bench <PParvilonApp> <minimal_webengine> [rounds]

#include "launch_bench.h"
#include "window_probe.h"

#include <QElapsedTimer>

#include <memory>

using namespace launch_bench;

namespace {

QStringList Xdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Presses Return in the launcher's first mapped window, once; returns how long the box stood open.
double AnswerKindBox(bool& answered, WindowProbe& probe, const QProcess& process)
{
    if (answered)
        return 0;
    const unsigned long box = probe.MappedWindow(process.processId());
    if (!box)
        return 0;
    QElapsedTimer open;
    open.start();
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(box)});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    answered = true;
    return open.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    auto probe = std::make_shared<WindowProbe>();
    return Run(
        argc, argv,
        {"startup_bench", "Servicos", "novo", "process start to service page loaded (kind box wait left out)",
         [probe](const QString& launcher, const QString& reference, quint16 port) {
             const QString root = QStringLiteral("127.0.0.1:%1").arg(port);
             return std::pair{
                 Launch{.Program = launcher,
                        .Arguments = {"-servico_tipo", "novo", "-Url", root, "-IDAplicativo", "1", "-Name", "Ana",
                                      "-Email", "ana@example.com", "-OrganizationCodeReference", "7", "-token", "T"},
                        .WhileWaiting =
                            [answered = false, probe](QProcess& process) mutable {
                                return AnswerKindBox(answered, *probe, process);
                            }},
                 Launch{.Program = reference,
                        .Arguments = MinimalWebEngineArguments(
                            launcher, "http://" + root + "/api/servicos/novo?token=T&isBrenhal=true/")}};
         }});
}
