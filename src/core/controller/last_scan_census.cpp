/*
 * Keeps the current farm's last scan summary, read through the DAO, and turns a known machine into
 * the missing-machines sheet's cells. It does this by rebuilding a partial machine record and
 * passing it through the machine table's own cell functions. summary() and missingCount() show
 * nothing until refresh() has run.
 */
#include "last_scan_census.h"

#include "app/logger.h"
#include "controller/column_layout.h"
#include "controller/machine_row_cells.h"
#include "db/scan_state_dao.h"

LastScanCensus::LastScanCensus(ScanStateDao *dao, std::function<QString()> currentPlaceId)
    : m_dao(dao), m_currentPlaceId(std::move(currentPlaceId)) {}

bool LastScanCensus::refresh() {
    // The summary is cleared before the read, so a null DAO and a read that throws both leave an
    // empty census. With no DAO the call still returns true.
    m_summary = {};
    if (!m_dao)
        return true;
    try {
        m_summary = m_dao->lastSummary(m_currentPlaceId());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取上次扫描结果失败: ") + QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

const QStringList &LastScanCensus::columnKeys() {
    static const QStringList keys{"ip", "dna", "type", "machineType", "worker", "ghsspd", "tmax", "updateAt"};
    return keys;
}

QStringList LastScanCensus::titles(const ColumnLayout &columns, const QString &tempUnitLabel) {
    QStringList titles;
    for (const QString &key : columnKeys())
        titles << columns.getColumnName(key, tempUnitLabel);
    return titles;
}

QStringList LastScanCensus::cells(const KnownMachine &machine, std::optional<qint64> tempUnit) {
    // The last record as far as it was kept, so each value reads as it did in the table.
    MachineLogModel record;
    record.ip = machine.ip;
    // An empty kept string becomes an absent field, so its cell reads as the table shows a value
    // the miner never sent. The row number passed below is 0 because the sheet has no sequence
    // column.
    const auto kept = [](const QString &value) { return value.isEmpty() ? std::nullopt : std::optional(value); };
    record.dna = kept(machine.dna);
    record.type = kept(machine.type);
    record.machineType = kept(machine.machineType);
    record.worker = kept(machine.worker);
    record.ghsspd = kept(machine.ghsspd);
    record.tmax = kept(machine.tmax);
    record.updateAt = machine.updateAt;
    QStringList cells;
    for (const QString &key : columnKeys())
        cells << MachineRowCells::displayText(key, MachineRowCells::cellValue(record, key, 0, tempUnit));
    return cells;
}
