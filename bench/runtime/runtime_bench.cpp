// Process start to page loaded, and peak memory: the launcher's chat launch against a minimal
// Qt WebEngine program showing the same page, in the same run, alternating.
// Usage: runtime_bench <PParvilonApp> <minimal_webengine> [rounds]

#include "launch_bench.h"

#include <QCoreApplication>

using namespace launch_bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = ParseArguments(argc, argv, "runtime_bench");
    if (!options)
        return 2;

    PageServer server("Chat", "chat");
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const Launch launcher{options->Launcher,
                          {QStringLiteral("-Url"), root, QStringLiteral("-IDAplicativo"), QStringLiteral("1"),
                           QStringLiteral("-Name"), QStringLiteral("Ana"), QStringLiteral("-Email"),
                           QStringLiteral("ana@example.com"), QStringLiteral("-OrganizationCodeReference"),
                           QStringLiteral("7")},
                          {}};
    const Launch reference{options->Reference, {root + QStringLiteral("/ChatWidget/Login/1")}, {}};

    const std::optional<Figures> figures = Compare(server, launcher, reference, options->Rounds);
    if (!figures)
        return 1;
    Print(*figures, "process start to page loaded");
    return 0;
}
