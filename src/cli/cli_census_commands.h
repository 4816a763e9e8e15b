#pragma once

#include "model/address_state.h"

#include <QJsonObject>
#include <QStringList>

// The last scan's census from the terminal: what each address answered and which machines went missing.
namespace CliCensusCommands {

// `rigwell-cli missing [--json]`: the current farm's machines that the last scan did not hear, with when each last
// answered; boards replaced at their address are counted apart, never listed as missing.
int missing(const QStringList &args);
// The census as `scan --json` prints it: {"stored": n, "states": {...}, "missing": [...]}.
QJsonObject toJson(int stored, const ScanCensusSummary &census);

} // namespace CliCensusCommands
