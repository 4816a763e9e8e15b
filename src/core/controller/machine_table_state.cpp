/*
 * Holds one page of the current farm's machines plus a selection that spans pages. reload() counts
 * first, clamps the page index to that count, and then loads, so the page and the pager agree. The
 * DAO's failures are caught and logged here rather than thrown. select, deselect and
 * clearSelection change the id map and the order list together, so selectedMachines returns
 * snapshots in selection order.
 */
#include "machine_table_state.h"

#include "app/logger.h"
#include "app/temperature_unit.h"
#include "controller/machine_row_cells.h"
#include "db/machine_log_dao.h"

MachineTableState::MachineTableState(MachineLogDao *dao, std::function<QString()> currentPlaceId, QObject *parent)
    : QObject(parent), m_dao(dao), m_currentPlaceId(std::move(currentPlaceId)) {}

bool MachineTableState::loadPage(int page, int pageSize, const QString &search) {
    try {
        // Only the fields the cells and the selection read; the detail sheet reads a whole record by id.
        m_rows = m_dao->getMachineLogList(m_currentPlaceId(), page, pageSize, search, MachineRowCells::recordFields());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询机器列表失败: ") + QString::fromUtf8(error.what()));
        return false;
    }
    // The signal is sent only after a successful read.
    emit rowsReloaded();
    return true;
}

bool MachineTableState::reload() {
    countRecords();
    // For example, 1200 records at 500 per page give 3 pages. If a search cuts the count to 40,
    // page 3 becomes page 1. calculatePageCount() is at least 1, so the bound is never empty.
    m_pageIndex = qBound(1, m_pageIndex, calculatePageCount());
    return loadPage(m_pageIndex, m_rowsPerPage, m_searchText);
}

QString MachineTableState::tempUnitLabel() const {
    return TemperatureUnit::label(m_tempUnit);
}

void MachineTableState::countRecords() {
    try {
        // The farm on display and the search in force: the count of the rows the pages hold.
        m_totalCount = m_dao->selectCount(m_currentPlaceId(), m_searchText);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("统计机器数量失败: ") + QString::fromUtf8(error.what()));
        m_totalCount = 0;
    }
}

int MachineTableState::calculatePageCount() const {
    if (m_totalCount == 0 || m_rowsPerPage == 0)
        return 1;
    // Ceiling division: 1001 records at 500 per page give (1001+499)/500 = 3.
    return (m_totalCount + m_rowsPerPage - 1) / m_rowsPerPage;
}

QList<MachineLogModel> MachineTableState::selectedMachines() const {
    QList<MachineLogModel> machines;
    machines.reserve(m_selectionOrder.size());
    for (qint64 id : m_selectionOrder)
        machines << m_multipleMap.value(id);
    return machines;
}

void MachineTableState::select(const QList<MachineLogModel> &added) {
    for (const MachineLogModel &row : added) {
        // A row without an id cannot be keyed and is skipped. An id that is already selected keeps
        // its first snapshot and its place. The signal is sent even when nothing was added.
        if (!row.id || m_multipleMap.contains(*row.id))
            continue;
        m_multipleMap.insert(*row.id, row);
        m_selectionOrder << *row.id;
    }
    emit selectionChanged();
}

void MachineTableState::deselect(const QList<qint64> &removedIds) {
    for (qint64 id : removedIds) {
        // The order list is touched only for ids the map held, so unknown ids are ignored.
        if (m_multipleMap.remove(id))
            m_selectionOrder.removeOne(id);
    }
    emit selectionChanged();
}

void MachineTableState::clearSelection() {
    m_multipleMap.clear();
    m_selectionOrder.clear();
    emit selectionChanged();
}
