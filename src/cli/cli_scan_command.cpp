#include "cli_scan_command.h"

#include "cli_census_json.h"
#include "cli_output.h"
#include "cli_stop_signals.h"
#include "console_ui_port.h"
#include "controller/pc_home_controller.h"
#include "controller/scan_progress_text.h"
#include "engine/scan_coordinator.h"
#include "port/view_regions.h"
#include "terminal_progress_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <csignal>
#include <cstdio>

QString ScanCommand::usage() const {
    return QStringLiteral(
        "  scan [--json]                scan the current farm and store the machines that answer; then say\n"
        "                               what every address answered and which machines went missing.\n"
        "                               On a terminal a line shows how far it is; Ctrl+C stops it, keeps\n"
        "                               what was stored and exits with status 130\n");
}

int ScanCommand::run(const CliContext &context) {
    ConsoleUiPort &ui = context.ui;
    const bool json = context.args.has(QStringLiteral("json"));
    if (json)
        ui.holdMessages(); // standard output keeps the JSON to itself
    TerminalProgressLine progressLine;
    ProgressLineUiPort port(ui, progressLine);
    PcHomeController controller(HomeServices::registered(&port));
    ScanCoordinator &scanner = controller.scanner();
    // Ctrl+C or SIGTERM stops the scan: what was stored stays, and the output says so.
    CliStopSignals stopSignals;
    int stopSignal = 0;
    QObject::connect(&stopSignals, &CliStopSignals::stopRequested, &controller, [&](int number) {
        if (!scanner.isScanning() || stopSignal != 0)
            return;
        stopSignal = number;
        controller.stopScan();
    });
    QElapsedTimer sinceShown;
    QString shown;
    QObject::connect(&controller, &PcHomeController::regionChanged, &controller, [&](const QString &region) {
        if (region != ViewRegion::scanProgress || !scanner.isScanning() || !progressLine.enabled())
            return;
        // A few times a second at most, however fast the blocks come.
        if (sinceShown.isValid() && sinceShown.elapsed() < 200)
            return;
        const QString text = ConsoleUiPort::render(ScanProgressText::line(scanner.progressNow()));
        if (text != shown)
            progressLine.show(text);
        shown = text;
        sinceShown.start();
    });
    QObject::connect(&scanner, &ScanCoordinator::scanningChanged, &controller, [&](bool scanning) {
        if (!scanning)
            progressLine.clear(); // before the census and the count are printed
    });
    int stored = -1;
    QString failure;
    bool ended = false;
    QObject::connect(&scanner, &ScanCoordinator::scanFinished, &controller, [&](int total, const QString &error) {
        stored = total;
        failure = error;
        ended = true;
        QCoreApplication::quit();
    });
    controller.reScan();
    if (!ended && !scanner.isScanning())
        return ui.alertCount() > 0 ? 1 : 0;
    if (!ended)
        QCoreApplication::exec();
    progressLine.clear();
    const bool stopped = scanner.lastScanStopped();
    // The count is what the table holds now; a scan that could not store says so and fails, and a stopped one
    // says so (its message begins with the stop) and fails as the signal's own end would.
    if (json) {
        ui.releaseMessages(stderr);
        QJsonObject report = CliCensusJson::report(stored, scanner.lastCensus());
        if (stopped)
            report.insert(QStringLiteral("stopped"), true);
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Indented).trimmed().constData());
    } else if (!stopped) {
        CliOutput::line(QStringLiteral("%1 machines stored").arg(stored));
    }
    if (stopped)
        return 128 + (stopSignal != 0 ? stopSignal : SIGINT);
    return failure.isEmpty() ? 0 : 1;
}
