#include "cli_daemon_command.h"

#include "cli_stop_signals.h"
#include "console_ui_port.h"
#include "controller/pc_home_controller.h"
#include "service/place_service.h"

#include <QCoreApplication>
#include <cstdio>

namespace CliDaemonCommand {
namespace {

// One line, at once: whoever started the daemon may be reading a pipe.
void out(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString startLine(const PlaceService &place) {
    const QString loop = place.enableScanLoop()
                             ? QStringLiteral("auto-scan on, every %1 min").arg(place.autoScanSelectedValue())
                             : QStringLiteral("auto-scan off");
    return QStringLiteral("rigwell-cli daemon: %1; %2 schedule(s); current farm \"%3\". Stop with Ctrl+C or SIGTERM.")
        .arg(loop)
        .arg(place.scheduleList().size())
        .arg(place.currentPlaceName());
}

} // namespace

QString usage() {
    return QStringLiteral(
        "  daemon                       run the auto-scan loop (when switched on) and the sleep/wake schedules\n"
        "                               without a window until SIGINT or SIGTERM\n");
}

int run(ConsoleUiPort &ui, const QStringList &args) {
    if (!args.isEmpty()) {
        std::fprintf(stderr, "rigwell-cli daemon: unexpected argument %s\n\n%s", qPrintable(args.first()),
                     qPrintable(usage()));
        return 2;
    }
    PlaceService *place = PlaceService::to();
    PcHomeController controller(HomeServices::registered(&ui));
    // Before anything runs: a signal that comes early still ends the daemon cleanly.
    CliStopSignals stopSignals;
    QObject::connect(&stopSignals, &CliStopSignals::stopRequested, &controller, [&](int number) {
        controller.onClose();
        out(QStringLiteral("rigwell-cli daemon: stopped by signal %1").arg(number));
        QCoreApplication::quit();
    });
    controller.onInit(); // the auto-scan timer and the schedules' jobs
    out(startLine(*place));
    QCoreApplication::exec();
    return 0;
}

} // namespace CliDaemonCommand
