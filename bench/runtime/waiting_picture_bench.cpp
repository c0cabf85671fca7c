// Process start to the waiting picture first painted on the screen: the launcher's chat launch
// against a minimal Qt Widgets window showing the same picture, alternating in one run.
// Usage: waiting_picture_bench <PParvilonApp> <minimal_widgets> [rounds]

#include "launch_bench.h"
#include "window_probe.h"

#include <memory>

int main(int argc, char** argv)
{
    auto probe = std::make_shared<launch_bench::WindowProbe>();
    const auto painted = [probe](QProcess& process) { return probe->Painted(process.processId()); };
    return launch_bench::Run(argc, argv, {"waiting_picture_bench", "Chat", "chat",
        "process start to waiting picture painted",
        [painted](const QString& launcher, const QString& reference, quint16 port) {
            const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);
            return std::pair{
                launch_bench::Launch{.Program = launcher,
                                     .Arguments = {"-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email",
                                                   "ana@example.com", "-OrganizationCodeReference", "7"},
                                     .Arrived = painted},
                launch_bench::Launch{.Program = reference, .Arrived = painted}};
        }, "minimal Qt Widgets"});
}
