// Process start to the waiting picture first painted on the screen: the launcher's chat launch
// against a minimal window showing the same picture, alternating in one run. The reference is a
// bare Qt Widgets program, or the same in a process linked to Qt WebEngine with its shared GL
// contexts (the least a launcher on Qt WebEngine can do).
// Usage: waiting_picture_bench <PParvilonApp> <minimal_widgets or minimal_webengine_window> [rounds]

#include "launch_bench.h"
#include "window_probe.h"

#include <QFileInfo>

#include <memory>

int main(int argc, char** argv)
{
    auto probe = std::make_shared<launch_bench::WindowProbe>();
    const bool linkedToEngine = argc > 2 && QFileInfo(QString::fromLocal8Bit(argv[2])).fileName().contains("webengine");
    const auto painted = [probe](QProcess& process) { return probe->Painted(process.processId()); };
    return launch_bench::Run(
        argc, argv,
        {"waiting_picture_bench", "Chat", "chat", "process start to waiting picture painted",
         [painted](const QString& launcher, const QString& reference, quint16 port) {
             const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);
             return std::pair{
                 launch_bench::Launch{.Program = launcher,
                                      .Arguments = {"-Url", root, "-IDAplicativo", "1", "-Name", "Ana", "-Email",
                                                    "ana@example.com", "-OrganizationCodeReference", "7"},
                                      .Arrived = painted},
                 launch_bench::Launch{.Program = reference, .Arrived = painted}};
         },
         linkedToEngine ? "minimal window linked to Qt WebEngine" : "minimal Qt Widgets"});
}
