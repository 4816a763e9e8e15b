#pragma once

#include "app/xlsx_sheet_writer.h"
#include "controller/machine_row_cells.h"
#include "model/machine_log_model.h"

#include <QStringList>
#include <optional>

class ColumnLayout;

// The spreadsheet of machines the operator exports: row 1 the column titles, then one row per machine with its
// cells in the same column order, so every value sits under the title of its own column. Cells are the text the
// table holds (numbers as the miner sent them), except the address, which is written plain: the alerts the table
// shows as its "-pool"/"-temp" suffix get a column of their own, "告警", right after the address (last when the
// address is not among the columns). The scan time is a date cell, empty for a record without one.
class MachineDataWorkbook {
public:
    // `columnOrder` and `titles` go together, one title per key; the alert column is added to them.
    MachineDataWorkbook(const QString &path, const QStringList &columnOrder, const QStringList &titles,
                        std::optional<qint64> tempUnit);

    // The header texts of the table's columns in their current order, in the active language.
    static QStringList titles(const ColumnLayout &columns, const QString &tempUnitLabel);

    // The next row; its sequence cell is its position among the machines (from 1).
    bool append(const MachineLogModel &record);
    bool save() { return m_writer.save(); }
    QString errorString() const { return m_writer.errorString(); }
    int machineCount() const { return m_rows; }

private:
    QList<MachineRowCells::Column> m_columns; // resolved once, not per cell
    int m_alertColumn = 0;                    // the sheet column of the alerts
    std::optional<qint64> m_tempUnit;
    XlsxSheetWriter m_writer;
    int m_rows = 0;
};
