// Chat launch: process start to the chat page's first load end, the launcher's chat launch
// against the minimal Qt WebEngine program loading the same page, alternating in one run.
// Usage: chat_launch_bench <PParvilonApp> <minimal_webengine> [rounds]

#include "launch_bench.h"

int main(int argc, char** argv)
{
    return launch_bench::Run(
        argc, argv,
        {"chat_launch_bench", "Chat", "chat", "process start to chat page's first load end",
         [](const QString& launcher, const QString& reference, quint16 port) {
             const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);
             const QString page = root
                 + "/ChatWidget/Login/1?Name=Ana&Email=ana@example.com"
                   "&OrganizationCodeReference=7&StayConnected=false"
                   "&EmptySubject=false&StartChat=false";
             return std::pair{
                 launch_bench::Launch{.Program = launcher,
                                      .Arguments = {"-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email",
                                                    "ana@example.com", "-OrganizationCodeReference", "7"}},
                 launch_bench::Launch{.Program = reference,
                                      .Arguments = launch_bench::MinimalWebEngineArguments(launcher, page)}};
         }});
}
