// Process start to page loaded, and peak memory: the launcher's chat launch against a minimal
// Qt WebEngine program showing the same page, in the same run, alternating.
// Usage: runtime_bench <PParvilonApp> <minimal_webengine> [rounds]

#include "launch_bench.h"

int main(int argc, char** argv)
{
    return launch_bench::Run(
        argc, argv,
        {"runtime_bench", "Chat", "chat", "process start to page loaded",
         [](const QString& launcher, const QString& reference, quint16 port) {
             const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);
             return std::pair{
                 launch_bench::Launch{.Program = launcher,
                                      .Arguments = {"-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email",
                                                    "ana@example.com", "-OrganizationCodeReference", "7"}},
                 launch_bench::Launch{
                     .Program = reference,
                     .Arguments = launch_bench::MinimalWebEngineArguments(launcher, root + "/ChatWidget/Login/1")}};
         }});
}
