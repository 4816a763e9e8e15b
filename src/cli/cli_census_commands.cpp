#include "cli_census_commands.h"

#include "app/control_text.h"
#include "db/scan_state_dao.h"
#include "service/db_service.h"
#include "service/place_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace CliCensusCommands {
namespace {

QJsonArray missingJson(const QList<KnownMachine> &missing) {
    QJsonArray array;
    for (const KnownMachine &machine : missing)
        array.append(QJsonObject{{QStringLiteral("ip"), machine.ip},
                                 {QStringLiteral("dna"), machine.dna},
                                 {QStringLiteral("type"), machine.type}});
    return array;
}

} // namespace

QJsonObject toJson(int stored, const ScanCensusSummary &census) {
    QJsonObject states;
    for (int state = 0; state < AddressStates::count; ++state)
        states.insert(AddressStates::name(AddressState(state)), census.count(AddressState(state)));
    return {{QStringLiteral("stored"), stored},
            {QStringLiteral("states"), states},
            {QStringLiteral("missing"), missingJson(census.missing)}};
}

int missing(const QStringList &args) {
    const ScanCensusSummary census = DbService::to()->scanStateDao->lastSummary(PlaceService::to()->currentPlaceId());
    if (args.contains(QStringLiteral("--json"))) {
        std::printf("%s\n",
                    QJsonDocument(missingJson(census.missing)).toJson(QJsonDocument::Indented).trimmed().constData());
        return 0;
    }
    for (const KnownMachine &machine : census.missing)
        std::printf("%s\n",
                    qPrintable(ControlText::escaped(
                        QStringLiteral("%1 %2 %3").arg(machine.ip, -16).arg(machine.type, -18).arg(machine.dna))));
    std::printf("%lld missing\n", qint64(census.missing.size()));
    return 0;
}

} // namespace CliCensusCommands
