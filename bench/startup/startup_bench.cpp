// Process start to the service page's load end, and peak memory: the launcher's "novo" launch
// against a minimal Qt WebEngine program loading the same page, alternating in one run.
// The launcher first shows the service kind's box; it is answered at once through xdotool and
// the time it stood open is left out of the launcher's figure.
// Usage: startup_bench <PParvilonApp> <minimal_webengine> [rounds]

#include "launch_bench.h"

#include <QElapsedTimer>

using namespace launch_bench;

namespace {

QStringList Xdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Presses Return in the launcher's first visible window, once; returns how long the box stood open.
double AnswerKindBox(bool& answered, const QProcess& process)
{
    if (answered)
        return 0;
    const QStringList box = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(process.processId())});
    if (box.isEmpty())
        return 0;
    QElapsedTimer open;
    open.start();
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.first()});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    answered = true;
    return open.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv, {"startup_bench", "Servicos", "novo",
        "process start to service page loaded (kind box wait left out)",
        [](const QString& launcher, const QString& reference, quint16 port) {
            const QString root = QStringLiteral("127.0.0.1:%1").arg(port);
            return std::pair{
                Launch{.Program = launcher,
                       .Arguments = {"-servico_tipo", "novo", "-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email",
                        "ana@example.com", "-OrganizationCodeReference", "7", "-token", "T", "-VersaoIEMinima", "0"},
                       .WhileWaiting = [answered = false](QProcess& process) mutable { return AnswerKindBox(answered, process); }},
                Launch{.Program = reference,
                       .Arguments = MinimalWebEngineArguments(
                           launcher, "http://" + root + "/api/servicos/novo?token=T&isBrenhal=true/")}};
        }});
}
