/*
 * Prints the last scan census of the current place for rigwell-cli. missing() reads the stored
 * summary from the scan-state DAO and lists the machines counted as missing, either as a JSON
 * array or as one padded line per machine followed by totals. toJson() builds the fuller object
 * with a count for every address state and the same missing array. Both forms share machineJson,
 * so a machine's fields have the same keys everywhere.
 */
#include "cli_census_commands.h"

#include "app/control_text.h"
#include "db/scan_state_dao.h"
#include "service/db_service.h"
#include "service/place_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace CliCensusCommands {
namespace {

QJsonObject machineJson(const KnownMachine &machine) {
    QJsonObject object{{QStringLiteral("ip"), machine.ip},
                       {QStringLiteral("dna"), machine.dna},
                       {QStringLiteral("type"), machine.type},
                       {QStringLiteral("machineType"), machine.machineType},
                       {QStringLiteral("worker"), machine.worker},
                       {QStringLiteral("ghsspd"), machine.ghsspd},
                       {QStringLiteral("tmax"), machine.tmax},
                       {QStringLiteral("updateAt"), machine.updateAt ? QJsonValue(*machine.updateAt) : QJsonValue()}};
    // newDna is written only when it is set, so most machine objects omit it.
    if (!machine.newDna.isEmpty())
        object.insert(QStringLiteral("newDna"), machine.newDna);
    return object;
}

QJsonArray missingJson(const QList<KnownMachine> &missing) {
    QJsonArray array;
    for (const KnownMachine &machine : missing)
        array.append(machineJson(machine));
    return array;
}

} // namespace

QJsonObject toJson(int stored, const ScanCensusSummary &census) {
    QJsonObject states;
    // Every state from 0 to count - 1 gets a key, including states with a count of zero.
    for (int state = 0; state < AddressStates::count; ++state)
        states.insert(AddressStates::name(AddressState(state)), census.count(AddressState(state)));
    return {{QStringLiteral("stored"), stored},
            {QStringLiteral("states"), states},
            {QStringLiteral("missing"), missingJson(census.missing)}};
}

int missing(const QStringList &args) {
    const ScanCensusSummary census = DbService::to()->scanStateDao->lastSummary(PlaceService::to()->currentPlaceId());
    // "--json" is found by exact match in the raw list; "--json=1" would not match.
    if (args.contains(QStringLiteral("--json"))) {
        std::printf("%s\n",
                    QJsonDocument(missingJson(census.missing)).toJson(QJsonDocument::Indented).trimmed().constData());
        return 0;
    }
    for (const KnownMachine &machine : census.missing) {
        const QString lastSeen =
            machine.updateAt
                ? QDateTime::fromMSecsSinceEpoch(*machine.updateAt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : QString();
        // Negative field widths left-align: the IP is padded to 16 characters, the type to 18 and
        // the DNA to 24.
        const QString line = QStringLiteral("%1 %2 %3 %4")
                                 .arg(machine.ip, -16)
                                 .arg(machine.type, -18)
                                 .arg(machine.dna, -24)
                                 .arg(lastSeen);
        // The line is escaped so control characters in a field cannot break it; trimmed() drops
        // the padding when lastSeen is empty.
        std::printf("%s\n", qPrintable(ControlText::escaped(line.trimmed())));
    }
    // The total is printed even when nothing is missing, as "0 missing".
    std::printf("%lld missing\n", qint64(census.missing.size()));
    // A board swapped at its address is not missing; the count says where those machines went.
    if (!census.replaced.isEmpty())
        std::printf("%lld replaced at their address (another chip id answers there), not missing\n",
                    qint64(census.replaced.size()));
    return 0;
}

} // namespace CliCensusCommands
