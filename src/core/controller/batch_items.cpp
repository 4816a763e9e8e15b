/*
 * Builds batch work items from machine table rows, in the rows' order. Both functions go through
 * addressItem, which drops rows with no or empty address and sets the port to kApiPort. fromRows
 * then copies the row's network and machine fields, a missing value becoming empty text.
 */
#include "batch_items.h"

namespace BatchItems {
namespace {

// Address and port of a row with an address.
std::optional<ScanIpModel> addressItem(const MachineLogModel &row) {
    if (!row.ip || row.ip->isEmpty())
        return std::nullopt;
    ScanIpModel item;
    item.ip = row.ip;
    // The port is always the API port, whatever the row holds.
    item.port = kApiPort;
    return item;
}

} // namespace

QList<ScanIpModel> fromRows(const QList<MachineLogModel> &rows) {
    QList<ScanIpModel> items;
    for (const MachineLogModel &row : rows) {
        std::optional<ScanIpModel> item = addressItem(row);
        if (!item)
            continue;
        // The target starts as the machine's current address.
        item->targetIp = row.ip;
        item->mask = row.mask.value_or(QString());
        item->gateway = row.gateway.value_or(QString());
        item->cpu = row.cpu.value_or(QString());
        item->machineType = row.machineType.value_or(QString());
        item->dna = row.dna.value_or(QString());
        item->type = row.type.value_or(QString());
        items << *item;
    }
    return items;
}

QList<ScanIpModel> addressesOf(const QList<MachineLogModel> &rows) {
    QList<ScanIpModel> items;
    for (const MachineLogModel &row : rows)
        if (std::optional<ScanIpModel> item = addressItem(row))
            items << *item;
    return items;
}

} // namespace BatchItems
