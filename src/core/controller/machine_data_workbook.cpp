#include "machine_data_workbook.h"

#include "app/translation_library.h"
#include "controller/column_layout.h"

MachineDataWorkbook::MachineDataWorkbook(const QString &path, const QStringList &columnOrder, const QStringList &titles,
                                         std::optional<qint64> tempUnit)
    : m_tempUnit(tempUnit), m_writer(path) {
    QStringList written = titles;
    for (const QString &key : columnOrder)
        m_columns << MachineRowCells::column(key);
    // The alerts go in a column of their own beside the address (at the end when the address is not exported), so
    // the address column holds addresses a spreadsheet or a script can use as they are.
    m_alertColumn = int(m_columns.size());
    for (int column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].kind == MachineRowCells::Column::Kind::Ip) {
            m_alertColumn = column + 1;
            break;
        }
    written.insert(qMin(m_alertColumn, int(written.size())), Translate::text(QStringLiteral("告警")));
    for (int column = 0; column < written.size(); ++column)
        m_writer.writeText(0, column, written[column]);
}

QStringList MachineDataWorkbook::titles(const ColumnLayout &columns, const QString &tempUnitLabel) {
    QStringList titles;
    for (const QString &key : columns.columnOrder())
        titles << columns.getColumnName(key, tempUnitLabel);
    return titles;
}

bool MachineDataWorkbook::append(const MachineLogModel &record) {
    const int row = ++m_rows;
    // Sheet columns after the alert column sit one place to the right of their key.
    const auto sheetColumn = [this](int column) { return column < m_alertColumn ? column : column + 1; };
    if (!m_writer.writeText(row, m_alertColumn, MachineRowCells::alertText(record.execType)))
        return false;
    for (int column = 0; column < m_columns.size(); ++column) {
        const MachineRowCells::Column &resolved = m_columns[column];
        if (resolved.kind == MachineRowCells::Column::Kind::UpdateAt) {
            // A date value, so a spreadsheet sorts and filters it as time; no time leaves the cell empty.
            if (!record.updateAt)
                continue;
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(*record.updateAt);
            if (time.date().year() < 1900 || time.date().year() > 9999)
                continue; // outside what a spreadsheet date can hold
            if (!m_writer.writeDateTime(row, sheetColumn(column), time))
                return false;
            continue;
        }
        // The address as stored: the table's alert suffix is the alert column's.
        const QString text = resolved.kind == MachineRowCells::Column::Kind::Ip
                                 ? record.ip.value_or(QString())
                                 : MachineRowCells::cellValue(record, resolved, row, m_tempUnit).toString();
        if (!m_writer.writeText(row, sheetColumn(column), text))
            return false;
    }
    return true;
}
