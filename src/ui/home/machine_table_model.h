#pragma once

#include "controller/machine_row_cells.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <optional>

class ColumnLayout;
class MachineTableState;
struct MachineLogModel;

// The page of machines on display as an item model. Column 0 holds each row's tick (the selection of the table
// state, which spans pages), then one column per key of the column order, hidden columns included; the view hides
// them. A load keeps only each row's record and id: a row's cells (raw values and texts) are built the first time
// the row is drawn or read, and kept until the next load; a sort parses the sorted column's value once per row.
class MachineTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // The cell's value before formatting (what sorting compares). Column 0: whether the row is ticked.
        RawValueRole = Qt::UserRole + 1,
        // The record id of the row, on every column (invalid when the record has none).
        RecordIdRole,
        // Header only: the column key of a section (empty for column 0).
        ColumnKeyRole,
    };
    static constexpr int SortRole = RawValueRole;
    static constexpr int checkColumn = 0;

    MachineTableModel(MachineTableState *state, ColumnLayout *layout, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Sorts the rows of the page by a data column, stable, descending reversing the comparison. The sort is kept
    // by column key and applied again after every reload, column move and language change. A column outside the
    // data columns drops the sort and restores the order of the load.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The model column of the sorted key, or -1 when unsorted.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The column key of a model column (empty for column 0 and out-of-range columns), and the reverse (-1).
    QString columnKey(int column) const;
    int columnOf(const QString &key) const;
    const QStringList &columnKeys() const { return m_columns; }
    // The record shown on a row (after sorting).
    const MachineLogModel &recordAt(int row) const;
    // Ticks or clears one row through the table state; false for a row without a record id.
    bool setRowChecked(int row, bool checked);
    bool isRowChecked(int row) const;
    // The temperature unit label in column titles: " °C " or " °F ".
    QString tempUnitLabel() const { return m_tempUnitLabel; }

    // Builds every cell again from the table state's rows (the temperature unit setting is read again too).
    void reload();

signals:
    // The columns were rebuilt (order, visibility or titles changed); views re-apply visibility and widths.
    void columnsChanged();

private:
    // What drawing a row needs, built on first use: one raw value and one text per key of m_columns.
    struct Cells {
        QList<QVariant> raw;
        QStringList display;
        MachineRowCells::AlertKind alert = MachineRowCells::AlertKind::None;
    };
    struct CachedRow {
        int recordIndex = 0; // position in the table state's rows, i.e. the order of the load
        std::optional<qint64> id;
        mutable std::optional<Cells> cells;
    };

    const Cells &cellsOf(const CachedRow &row) const;
    QVariant rawValue(const CachedRow &row, int cell) const;
    void resolveColumns();
    void rebuildRows();
    void sortRows();
    void onColumnLayoutChanged();
    void onSelectionChanged();
    Qt::CheckState pageCheckState() const;

    QPointer<MachineTableState> m_state;
    QPointer<ColumnLayout> m_layout;
    QStringList m_columns;
    QList<MachineRowCells::Column> m_resolvedColumns; // m_columns, resolved once
    QList<CachedRow> m_rows;
    // As at the load: the unit and the page the cells are made for.
    std::optional<qint64> m_tempUnit;
    int m_pageIndex = 1;
    int m_rowsPerPage = 0;
    QString m_tempUnitLabel;
    QString m_sortKey;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
