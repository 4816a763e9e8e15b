#pragma once

#include "model/machine_log_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class MachineLogDao;

// The machine table as the operator sees it, without any widget: the page on display, paging,
// the search text, the record count and the selection, which spans pages and survives reloads.
class MachineTableState : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRowsPerPage = 500;

    // currentPlaceId is asked on every load: the table shows the farm that is current then.
    MachineTableState(MachineLogDao *dao, std::function<QString()> currentPlaceId, QObject *parent = nullptr);

    // The page on display. Each record holds the fields the table reads (MachineRowCells::recordFields());
    // the others are absent.
    const QList<MachineLogModel> &rows() const { return m_rows; }
    int pageIndex() const { return m_pageIndex; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int totalCount() const { return m_totalCount; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }

    // Replaces the rows with one page; a failed query leaves the rows as they were and returns false.
    bool loadPage(int page, int pageSize, const QString &search = QString());
    // Loads the page on display again with the submitted search, so the rows always match the search box; the
    // count is taken first, and a page past the last one of the search becomes the last one.
    bool reload();
    void setPageIndex(int page) { m_pageIndex = page; }
    void setRowsPerPage(int rows) { m_rowsPerPage = rows; }
    // Counts the current farm's records that the submitted search selects into totalCount (0 when the query
    // fails): the pager's pages and "Total" are those of the rows the table can show.
    void countRecords();
    // 1 when there is nothing or no page size; otherwise the count divided by the page size, rounded up.
    int calculatePageCount() const;

    // The temperature unit the cells are shown in (the setting: absent or 1 Celsius, 2 Fahrenheit) and the label
    // the column titles carry (" °C " or " °F "). The controller sets it from the setting.
    std::optional<qint64> tempUnit() const { return m_tempUnit; }
    QString tempUnitLabel() const;
    void setTempUnit(std::optional<qint64> unit) { m_tempUnit = unit; }

    // The selection, keyed by record id, in the order of selection; values are snapshots of the rows (of a page:
    // the fields batch commands use are among those a page reads).
    const QList<qint64> &selectedIds() const { return m_selectionOrder; }
    QList<MachineLogModel> selectedMachines() const;
    bool isSelected(qint64 id) const { return m_multipleMap.contains(id); }
    int selectedCount() const { return int(m_selectionOrder.size()); }
    void select(const QList<MachineLogModel> &added);
    void deselect(const QList<qint64> &removedIds);
    void clearSelection();

signals:
    void rowsReloaded();
    void selectionChanged();

private:
    MachineLogDao *m_dao;
    std::function<QString()> m_currentPlaceId;
    QList<MachineLogModel> m_rows;
    int m_pageIndex = 1;
    int m_rowsPerPage = defaultRowsPerPage;
    int m_totalCount = 0;
    QString m_searchText;
    std::optional<qint64> m_tempUnit;
    QList<qint64> m_selectionOrder;
    QHash<qint64, MachineLogModel> m_multipleMap;
};
