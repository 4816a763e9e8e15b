#pragma once

#include "engine/machine_result.h"
#include "engine/scan_ingestion.h"
#include "model/address_state.h"
#include "model/machine_log_model.h"
#include "model/miner_family.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One address as a scan worker read it in one family's replies: what it answered, for the census.
struct ScanAnswer {
    QString ip;
    AddressState state = AddressState::Unknown;
};

// What a scan worker sends the main thread for a run of its shard in one family: every address's answer in shard
// order and the records of the miners among them, read in the worker, so that the main thread only stores and
// counts.
struct ScanBlock {
    explicit ScanBlock(MinerFamily of = MinerFamily::Tessel) : family(of) {}

    MinerFamily family;
    QList<ScanAnswer> answers;
    QList<MachineLogModel> records;
    qint64 bytes = 0; // what the block holds or was read from, whichever is more, as ScanBlocks::add counts it

    bool isEmpty() const { return answers.isEmpty(); }
};

Q_DECLARE_METATYPE(ScanBlock)

namespace ScanBlocks {

// Reads one address's replies of the block's family into the block: its answer, and its record when a miner of
// that family answered (`context` gives the farm and the alert triggers). The replies are: "未响应" alone for an
// address that did not answer (`refused` or `overflowed` saying how), else the family's replies in command order.
void add(ScanBlock &block, const MachineResult &replies, const ScanIngestion::Context &context);

// Bytes a record holds in memory, roughly: its fields and the text of each.
qint64 recordBytes(const MachineLogModel &record);

} // namespace ScanBlocks
