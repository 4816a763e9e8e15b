#include "machine_data_workbook.h"

#include "controller/column_layout.h"

MachineDataWorkbook::MachineDataWorkbook(const QString &path, const QStringList &columnOrder, const QStringList &titles,
                                         std::optional<qint64> tempUnit)
    : m_tempUnit(tempUnit), m_writer(path) {
    for (const QString &key : columnOrder)
        m_columns << MachineRowCells::column(key);
    for (int column = 0; column < titles.size(); ++column)
        m_writer.writeText(0, column, titles[column]);
}

QStringList MachineDataWorkbook::titles(const ColumnLayout &columns, const QString &tempUnitLabel) {
    QStringList titles;
    for (const QString &key : columns.columnOrder())
        titles << columns.getColumnName(key, tempUnitLabel);
    return titles;
}

bool MachineDataWorkbook::append(const MachineLogModel &record) {
    const int row = ++m_rows;
    for (int column = 0; column < m_columns.size(); ++column) {
        const MachineRowCells::Column &resolved = m_columns[column];
        if (resolved.kind == MachineRowCells::Column::Kind::UpdateAt) {
            // A date value, so a spreadsheet sorts and filters it as time; no time leaves the cell empty.
            if (!record.updateAt)
                continue;
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(*record.updateAt);
            if (time.date().year() < 1900 || time.date().year() > 9999)
                continue; // outside what a spreadsheet date can hold
            if (!m_writer.writeDateTime(row, column, time))
                return false;
            continue;
        }
        const QVariant value = MachineRowCells::cellValue(record, resolved, row, m_tempUnit);
        if (!m_writer.writeText(row, column, value.toString()))
            return false;
    }
    return true;
}
