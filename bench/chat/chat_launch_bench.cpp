// Chat launch: process start to the chat page's first load end, the launcher's chat launch
// against the minimal Qt WebEngine program loading the same page, alternating in one run.
// Usage: chat_launch_bench <PParvilonApp> <minimal_webengine> [rounds]

#include "launch_bench.h"

#include <QCoreApplication>

using namespace launch_bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = ParseArguments(argc, argv, "chat_launch_bench");
    if (!options)
        return 2;

    PageServer server("Chat", "chat");
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const Launch launcher{options->Launcher,
                          {"-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email", "ana@example.com",
                           "-OrganizationCodeReference", "7"},
                          {}};
    const Launch reference{options->Reference,
                           {root + QStringLiteral("/ChatWidget/Login/1?Name=Ana&Email=ana@example.com"
                                                  "&OrganizationCodeReference=7&StayConnected=false"
                                                  "&EmptySubject=false&StartChat=false")},
                           {}};

    const std::optional<Figures> figures = Compare(server, launcher, reference, options->Rounds);
    if (!figures)
        return 1;
    Print(*figures, "process start to chat page's first load end");
    return 0;
}
