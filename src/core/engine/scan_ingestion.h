#pragma once

#include "engine/machine_result.h"
#include "model/machine_log_model.h"
#include "model/miner_family.h"

#include <QStringList>
#include <array>
#include <optional>

class AlertEvaluator;

// Turns the raw replies of one scan block into machine records. An entry that cannot become a
// record is logged and skipped; it never costs the other entries of its block.
namespace ScanIngestion {

struct Context {
    QString placeId;              // the farm that is current when the block arrives
    const AlertEvaluator *alerts; // the farm's enabled triggers at that moment
};

using PoolUsers = std::array<std::optional<QString>, 3>;

// The record of one address's replies of one family (a scan worker reads each address as its replies are in);
// nothing when the address did not answer, its reply is of the other family, or it cannot be read (logged).
std::optional<MachineLogModel> recordOf(const MachineResult &result, MinerFamily family, const Context &context);

QList<MachineLogModel> tesselRecords(const QList<MachineResult> &results, const Context &context);
QList<MachineLogModel> antminerRecords(const QList<MachineResult> &results, const Context &context);
// The same from the JSON texts the workers send; an entry that cannot be read is skipped.
QList<MachineLogModel> tesselRecords(const QStringList &entries, const Context &context);
QList<MachineLogModel> antminerRecords(const QStringList &entries, const Context &context);

// Pieces shared with the single-machine refresh. Each throws std::invalid_argument when its reply
// has another shape; applyTesselPools stops at the failing pool, keeping the ones read before.
void applyVersion(MachineLogModel &record, const QString &versionReply);
void applyTesselPools(MachineLogModel &record, const QString &poolsReply, PoolUsers &users);
// execType from the alert triggers and worker = the user of pool 1.
void applyAlerts(MachineLogModel &record, const PoolUsers &users, const AlertEvaluator &alerts);

} // namespace ScanIngestion
