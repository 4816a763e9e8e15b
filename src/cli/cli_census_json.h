#pragma once

#include "model/address_state.h"

#include <QJsonArray>
#include <QJsonObject>

// The last scan's census in the JSON that `scan --json` and `missing --json` print.
namespace CliCensusJson {

// {"stored": n, "states": {...}, "missing": [...]}
QJsonObject report(int stored, const ScanCensusSummary &census);
// One object per missing machine, with "newDna" for a board replaced at its address.
QJsonArray missing(const QList<KnownMachine> &machines);

} // namespace CliCensusJson
