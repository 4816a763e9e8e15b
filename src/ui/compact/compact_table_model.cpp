/*
 * Serves the home page's machine list as a flat table read from HomeViewModel::machineList().
 * Cells are looked up by field name through record.value(). The row count is cached in m_rows, so
 * views learn of list changes only when rebuild() or appendNew() is called. A language change
 * re-emits the header range so the translated titles are fetched again.
 */
#include "compact/compact_table_model.h"

#include "controller/compact/home_view_model.h"
#include "ui_text.h"

#include <QDateTime>

CompactTableModel::CompactTableModel(HomeViewModel &home, QObject *parent) : QAbstractTableModel(parent), m_home(home) {
    // The row count is a snapshot taken here; the list is not watched.
    m_rows = int(m_home.machineList().size());
    connect(&UiLanguage::instance(), &UiLanguage::changed, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); });
}

int CompactTableModel::rowCount(const QModelIndex &parent) const {
    // The model is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int CompactTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : fixedColumns + int(HomeViewModel::optionalColumns().size());
}

QString CompactTableModel::fieldOf(int column) const {
    static const QStringList fixed{QStringLiteral("id"), QStringLiteral("ip"), QStringLiteral("status")};
    // Columns 0 to 2 map to id, ip and status; column 4, for example, maps to
    // optionalColumns()[1]. value() returns an empty entry for an index out of range.
    if (column < fixedColumns)
        return fixed.value(column);
    return HomeViewModel::optionalColumns().value(column - fixedColumns).field;
}

QString CompactTableModel::fieldIdOf(int column) const {
    return column < fixedColumns ? QString() : HomeViewModel::optionalColumns().value(column - fixedColumns).fieldId;
}

QVariant CompactTableModel::data(const QModelIndex &index, int role) const {
    // The index is checked against the live list, not m_rows, so a stale row yields nothing.
    if (!index.isValid() || index.row() >= m_home.machineList().size())
        return {};
    const auto &record = m_home.machineList().at(index.row());
    // RecordIdRole gives the record's id, or an invalid variant when the record has none.
    if (role == RecordIdRole)
        return record.id ? QVariant(*record.id) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The tooltip carries the same text as the cell.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QString field = fieldOf(index.column());
    const QVariant value = record.value(field);
    if (!value.isValid())
        return QString();
    // updateAt is stored as milliseconds since the epoch and is shown in local time.
    if (field == QLatin1String("updateAt"))
        return QDateTime::fromMSecsSinceEpoch(value.toLongLong()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // One line: a miner's text may carry line breaks.
    return value.toString().simplified();
}

QVariant CompactTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList fixed{QStringLiteral("ID"), QStringLiteral("IP"), QStringLiteral("状态")};
    if (section < fixedColumns)
        return tr_(fixed.value(section));
    return tr_(HomeViewModel::optionalColumns().value(section - fixedColumns).label);
}

void CompactTableModel::rebuild() {
    beginResetModel();
    m_rows = int(m_home.machineList().size());
    endResetModel();
}

void CompactTableModel::appendNew() {
    const int size = int(m_home.machineList().size());
    // A shorter list cannot be patched, so the whole model is reset. With m_rows at 20 and a list
    // of 40, rows 20 to 39 are inserted.
    if (size < m_rows)
        return rebuild();
    if (size == m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, size - 1);
    m_rows = size;
    endInsertRows();
}
