#include "cli_daemon_command.h"

#include "cli_output.h"
#include "cli_stop_signals.h"
#include "console_ui_port.h"
#include "controller/pc_home_controller.h"
#include "controller/unattended_work.h"
#include "engine/schedule_jobs.h"
#include "service/place_service.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// One line, at once: whoever started the daemon may be reading a pipe.
void out(const QString &line) {
    CliOutput::lineNow(line);
}

QString startLine(PlaceService &place) {
    const QString loop = place.scan().enableScanLoop()
                             ? QStringLiteral("auto-scan on, every %1 min").arg(place.scan().autoScanSelectedValue())
                             : QStringLiteral("auto-scan off");
    return QStringLiteral("rigwell-cli daemon: %1; %2 schedule(s); current farm \"%3\". Stop with Ctrl+C or SIGTERM.")
        .arg(loop)
        .arg(place.schedules().scheduleList().size())
        .arg(place.currentPlaceName());
}

// Another process on the same settings runs the unattended work (the message after this line names it).
QString standbyLine() {
    return QStringLiteral("rigwell-cli daemon: standing by, as one process per settings store runs the schedules "
                          "and the auto-scan loop. Stop with Ctrl+C or SIGTERM.");
}

} // namespace

QString DaemonCommand::usage() const {
    return QStringLiteral(
        "  daemon                       run the auto-scan loop (when switched on) and the sleep/wake schedules\n"
        "                               without a window until SIGINT or SIGTERM; one process per settings\n"
        "                               store runs them: beside another daemon or the desktop program that runs\n"
        "                               them, it stands by and takes them over when that one ends\n");
}

int DaemonCommand::run(const CliContext &context) {
    const QStringList &args = context.args.typed();
    if (!args.isEmpty()) {
        std::fprintf(stderr, "rigwell-cli daemon: unexpected argument %s\n\n%s", qPrintable(args.first()),
                     qPrintable(usage()));
        return 2;
    }
    ConsoleUiPort &ui = context.ui;
    PlaceService *place = PlaceService::to();
    place->followStoreChanges(); // farms, segments and schedules changed by the window or rigwell-cli
    PcHomeController controller(HomeServices::registered(&ui));
    // Before anything runs: a signal that comes early still ends the daemon cleanly.
    CliStopSignals stopSignals;
    QObject::connect(&stopSignals, &CliStopSignals::stopRequested, &controller, [&](int number) {
        controller.onClose();
        out(QStringLiteral("rigwell-cli daemon: stopped by signal %1").arg(number));
        QCoreApplication::quit();
    });
    ui.holdMessages();   // the start line first, then who runs the work when another process does
    controller.onInit(); // the auto-scan timer and the schedules' jobs, unless another process runs them
    ScheduleJobs &jobs = controller.unattended().scheduleJobs();
    out(jobs.runsElsewhere() ? standbyLine() : startLine(*place));
    ui.releaseMessages(stdout);
    QObject::connect(&jobs, &ScheduleJobs::runLockTaken, &controller, [&] { out(startLine(*place)); });
    QCoreApplication::exec();
    return 0;
}
