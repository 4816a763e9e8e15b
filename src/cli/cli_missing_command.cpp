/*
 * Implements the `missing` command, which builds a home controller on the registered services,
 * refreshes its last-scan census and prints the machines that census lists as missing. The output
 * is either indented JSON or one padded line per machine followed by counts; replaced boards are
 * only counted, never listed.
 */
#include "cli_missing_command.h"

#include "cli_census_json.h"
#include "cli_output.h"
#include "console_ui_port.h"
#include "controller/last_scan_census.h"
#include "controller/pc_home_controller.h"

#include <QDateTime>
#include <QJsonDocument>
#include <cstdio>

QString MissingCommand::usage() const {
    return QStringLiteral(
        "  missing [--json]             the machines the last scan of the current farm no longer heard\n");
}

int MissingCommand::run(const CliContext &context) {
    // The controller gets the console's UI port, so anything it reports goes to the terminal.
    PcHomeController controller(HomeServices::registered(&context.ui));
    LastScanCensus &lastCensus = controller.lastScanCensus();
    // A census that cannot be refreshed ends with status 1 and nothing printed on stdout.
    if (!lastCensus.refresh())
        return CliOutput::failure(name(), QStringLiteral("the last scan's census could not be read (see the log)"));
    const ScanCensusSummary &census = lastCensus.summary();
    if (context.args.has(QStringLiteral("json"))) {
        // Indented output ends with a newline, which trimmed() removes so the printf adds exactly
        // one.
        std::printf("%s\n", QJsonDocument(CliCensusJson::missing(census.missing))
                                .toJson(QJsonDocument::Indented)
                                .trimmed()
                                .constData());
        return 0;
    }
    for (const KnownMachine &machine : census.missing) {
        // The stored value is milliseconds since the epoch, shown in local time; a machine with no
        // value gets an empty column.
        const QString lastSeen =
            machine.updateAt
                ? QDateTime::fromMSecsSinceEpoch(*machine.updateAt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : QString();
        // Negative widths left-align, so IP, model and chip id sit in columns of 16, 18 and 24
        // characters.
        const QString line = QStringLiteral("%1 %2 %3 %4")
                                 .arg(machine.ip, -16)
                                 .arg(machine.type, -18)
                                 .arg(machine.dna, -24)
                                 .arg(lastSeen);
        // Trimming drops the trailing padding left when the last-seen column is empty.
        CliOutput::line(line.trimmed());
    }
    // Printed even when zero, so the last line always gives the count.
    std::printf("%lld missing\n", qint64(census.missing.size()));
    // A board swapped at its address is not missing; the count says where those machines went.
    if (!census.replaced.isEmpty())
        std::printf("%lld replaced at their address (another chip id answers there), not missing\n",
                    qint64(census.replaced.size()));
    return 0;
}
