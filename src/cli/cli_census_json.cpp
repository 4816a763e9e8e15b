/*
 * Turns the last scan's census into the JSON the commands print. report writes the stored count, a
 * count for each address state and the missing machines. missing builds that last array, one
 * object per machine, through machineJson, so both commands print missing machines in the same
 * shape.
 */
#include "cli_census_json.h"

namespace CliCensusJson {
namespace {

QJsonObject machineJson(const KnownMachine &machine) {
    // An empty updateAt is written as JSON null, so every object still carries the key; newDna is
    // added only when it is non-empty.
    QJsonObject object{{QStringLiteral("ip"), machine.ip},
                       {QStringLiteral("dna"), machine.dna},
                       {QStringLiteral("type"), machine.type},
                       {QStringLiteral("machineType"), machine.machineType},
                       {QStringLiteral("worker"), machine.worker},
                       {QStringLiteral("ghsspd"), machine.ghsspd},
                       {QStringLiteral("tmax"), machine.tmax},
                       {QStringLiteral("updateAt"), machine.updateAt ? QJsonValue(*machine.updateAt) : QJsonValue()}};
    if (!machine.newDna.isEmpty())
        object.insert(QStringLiteral("newDna"), machine.newDna);
    return object;
}

} // namespace

QJsonArray missing(const QList<KnownMachine> &machines) {
    QJsonArray array;
    for (const KnownMachine &machine : machines)
        array.append(machineJson(machine));
    return array;
}

QJsonObject report(int stored, const ScanCensusSummary &census) {
    QJsonObject states;
    // Each state from 0 to count-1 gets a key under its name, zeros included, so the object always
    // holds the full set of states.
    for (int state = 0; state < AddressStates::count; ++state)
        states.insert(AddressStates::name(AddressState(state)), census.count(AddressState(state)));
    return {{QStringLiteral("stored"), stored},
            {QStringLiteral("states"), states},
            {QStringLiteral("missing"), missing(census.missing)}};
}

} // namespace CliCensusJson
