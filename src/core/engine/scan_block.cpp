#include "scan_block.h"

#include "miner/command_vocabulary.h"

#include <algorithm>

namespace ScanBlocks {
namespace {

// The allocation header beside each text's characters.
constexpr qint64 kTextOverhead = 32;

AddressState stateOf(const MachineResult &replies, MinerFamily family, bool hasRecord) {
    if (replies.values.isEmpty() || replies.value() == CommandResult::noResponse)
        return replies.refused      ? AddressState::Refused
               : replies.overflowed ? AddressState::Unknown
                                    : AddressState::Silent;
    if (hasRecord)
        return family == MinerFamily::Tessel ? AddressState::Tessel : AddressState::Antminer;
    return AddressState::Unknown; // something answered, not a miner of this family
}

} // namespace

void add(ScanBlock &block, const MachineResult &replies, const ScanIngestion::Context &context) {
    std::optional<MachineLogModel> record = ScanIngestion::recordOf(replies, block.family, context);
    block.answers.append({replies.key, stateOf(replies, block.family, record.has_value())});
    qint64 held = qint64(sizeof(ScanAnswer)) + kTextOverhead + replies.key.size() * qint64(sizeof(QChar));
    if (record) {
        held += recordBytes(*record);
        block.records.append(std::move(*record));
    }
    // The replies count too: a block never stands for more text than the budget, so padded replies that make small
    // records still go a few at a time, as they did while blocks carried the replies themselves.
    qint64 replyUnits = replies.key.size();
    for (const QString &value : replies.values)
        replyUnits += value.size();
    block.bytes += std::max(held, replyUnits * qint64(sizeof(QChar)));
}

qint64 recordBytes(const MachineLogModel &record) {
    qint64 bytes = sizeof(MachineLogModel);
#define RIGWELL_TEXT_BYTES(name)                                                                                       \
    if (record.name)                                                                                                   \
        bytes += kTextOverhead + record.name->size() * qint64(sizeof(QChar));
#define RIGWELL_INT_BYTES(name)
#define RIGWELL_FIELD_BYTES(kind, name) RIGWELL_##kind##_BYTES(name)
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_FIELD_BYTES)
#undef RIGWELL_FIELD_BYTES
#undef RIGWELL_INT_BYTES
#undef RIGWELL_TEXT_BYTES
    return bytes;
}

} // namespace ScanBlocks
