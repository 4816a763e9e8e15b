#include "batch_items.h"

namespace BatchItems {

QList<ScanIpModel> fromRows(const QList<MachineLogModel> &rows) {
    QList<ScanIpModel> items;
    for (const MachineLogModel &row : rows) {
        if (!row.ip || row.ip->isEmpty())
            continue;
        ScanIpModel item;
        item.ip = row.ip;
        item.port = kApiPort;
        item.targetIp = row.ip;
        item.mask = row.mask.value_or(QString());
        item.gateway = row.gateway.value_or(QString());
        item.cpu = row.cpu.value_or(QString());
        item.machineType = row.machineType.value_or(QString());
        item.dna = row.dna.value_or(QString());
        item.type = row.type.value_or(QString());
        items << item;
    }
    return items;
}

QList<ScanIpModel> addressesOf(const QList<MachineLogModel> &rows) {
    QList<ScanIpModel> items;
    for (const MachineLogModel &row : rows) {
        if (!row.ip || row.ip->isEmpty())
            continue;
        ScanIpModel item;
        item.ip = row.ip;
        item.port = kApiPort;
        items << item;
    }
    return items;
}

} // namespace BatchItems
