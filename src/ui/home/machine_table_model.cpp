/*
 * Shows the table state's current rows as a table: column 0 is a tick column bound to the state's
 * selection, and columns 1 to n follow the column layout's order of keys. Each record gets a
 * CachedRow holding its index into the state's rows and its id; its display and raw cells are
 * built the first time they are read and kept until a reload or a column move. Sorting reorders
 * only the CachedRow list, using one parsed key per row, and moves persistent indexes by record
 * index. Reloads, language changes and layout changes reset the model and emit columnsChanged so
 * the view applies its columns again.
 */
#include "home/machine_table_model.h"

#include "app/temperature_unit.h"
#include "app/translation_library.h"
#include "controller/column_layout.h"
#include "controller/machine_table_state.h"
#include "style/color_scheme.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A shared default record, returned by reference for rows out of range or when there is no state;
// being static, the reference stays valid.
const MachineLogModel &emptyRecord() {
    static const MachineLogModel record;
    return record;
}

} // namespace

MachineTableModel::MachineTableModel(MachineTableState *state, ColumnLayout *layout, QObject *parent)
    : QAbstractTableModel(parent), m_state(state), m_layout(layout) {
    if (m_layout)
        m_columns = m_layout->columnOrder();
    resolveColumns();
    m_tempUnitLabel = m_state ? m_state->tempUnitLabel() : TemperatureUnit::label(std::nullopt);
    rebuildRows();

    if (m_state) {
        connect(m_state, &MachineTableState::rowsReloaded, this, &MachineTableModel::reload);
        connect(m_state, &MachineTableState::selectionChanged, this, &MachineTableModel::onSelectionChanged);
    }
    if (m_layout)
        connect(m_layout, &ColumnLayout::changed, this, &MachineTableModel::onColumnLayoutChanged);
    // Titles, machine types and uptimes are translated texts.
    connect(TranslationLibrary::instance(), &TranslationLibrary::languageChanged, this, &MachineTableModel::reload);
}

int MachineTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MachineTableModel::columnCount(const QModelIndex &parent) const {
    // One more than the number of keys, for the tick column at 0.
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

QVariant MachineTableModel::data(const QModelIndex &index, int role) const {
    // An invalid index, or one with a parent, gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CachedRow &row = m_rows[index.row()];
    if (role == RecordIdRole)
        return row.id ? QVariant(*row.id) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);

    if (index.column() == checkColumn) {
        // The tick is read live from the table state and not cached, so a selection change needs
        // only a dataChanged.
        const bool checked = isRowChecked(index.row());
        if (role == Qt::CheckStateRole)
            return checked ? Qt::Checked : Qt::Unchecked;
        if (role == RawValueRole)
            return checked;
        return QVariant();
    }

    // Data column n reads cell n - 1 of the row's cells.
    const int cell = index.column() - 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellsOf(row).display[cell];
    case RawValueRole:
        return cellsOf(row).raw[cell];
    case Qt::BackgroundRole:
        // Only the ip column gets a colour, and only when its value carried an alert.
        if (m_columns[cell] == QLatin1String("ip") && cellsOf(row).alert != MachineRowCells::AlertKind::None)
            return QBrush(AppColors::alertBackground());
        return QVariant();
    case Qt::ToolTipRole:
        if (m_columns[cell] != QLatin1String("ip"))
            return QVariant();
        // The tooltip tells which alert it is, pool or temperature.
        if (cellsOf(row).alert == MachineRowCells::AlertKind::Pool)
            return Translate::text(QStringLiteral("矿池异常"));
        if (cellsOf(row).alert == MachineRowCells::AlertKind::Temperature)
            return Translate::text(QStringLiteral("温度异常"));
        return QVariant();
    default:
        return QVariant();
    }
}

bool MachineTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (index.column() != checkColumn || role != Qt::CheckStateRole)
        return false;
    // Any value other than Checked clears the row, PartiallyChecked included.
    return setRowChecked(index.row(), value.toInt() == Qt::Checked);
}

QVariant MachineTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (section == checkColumn)
            return QString();
        // Without a layout, the raw key serves as the title.
        return m_layout ? m_layout->getColumnName(m_columns[section - 1], m_tempUnitLabel) : m_columns[section - 1];
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::CheckStateRole:
        return section == checkColumn ? QVariant(pageCheckState()) : QVariant();
    case ColumnKeyRole:
        return columnKey(section);
    default:
        return QVariant();
    }
}

bool MachineTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) {
    if (orientation != Qt::Horizontal || section != checkColumn || role != Qt::CheckStateRole || !m_state)
        return false;
    // Ticking adds only the rows here that are not already selected; clearing removes every row
    // here that has an id, leaving other selected ids alone.
    if (value.toInt() == Qt::Checked) {
        QList<MachineLogModel> added;
        for (const CachedRow &row : std::as_const(m_rows)) {
            if (row.id && !m_state->isSelected(*row.id))
                added << m_state->rows()[row.recordIndex];
        }
        m_state->select(added);
    } else {
        QList<qint64> removed;
        for (const CachedRow &row : std::as_const(m_rows)) {
            if (row.id)
                removed << *row.id;
        }
        m_state->deselect(removed);
    }
    // The model emits nothing itself here; the ticks are repainted from onSelectionChanged.
    return true;
}

Qt::ItemFlags MachineTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == checkColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void MachineTableModel::sort(int column, Qt::SortOrder order) {
    const QString key = columnKey(column);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is tied to its record index before the rows move, so it can be found
    // again afterwards.
    const QModelIndexList before = persistentIndexList();
    QList<int> recordOfPersistent;
    recordOfPersistent.reserve(before.size());
    for (const QModelIndex &index : before)
        recordOfPersistent << m_rows[index.row()].recordIndex;

    m_sortKey = key;
    m_sortOrder = order;
    // An empty key, as for the tick column or a column out of range, brings back the state's
    // record order.
    if (key.isEmpty()) {
        std::sort(m_rows.begin(), m_rows.end(),
                  [](const CachedRow &a, const CachedRow &b) { return a.recordIndex < b.recordIndex; });
    } else {
        sortRows();
    }

    // Maps each record to its new row: rows holding records [2, 0, 1] give [1, 2, 0].
    QList<int> rowOfRecord(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        rowOfRecord[m_rows[row].recordIndex] = row;
    QModelIndexList after;
    after.reserve(before.size());
    // Each index keeps its column; only its row changes.
    for (int i = 0; i < before.size(); ++i)
        after << index(rowOfRecord[recordOfPersistent[i]], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int MachineTableModel::sortColumn() const {
    // Gives -1 when nothing is sorted or when the sort key is no longer among the columns.
    return m_sortKey.isEmpty() ? -1 : columnOf(m_sortKey);
}

QString MachineTableModel::columnKey(int column) const {
    // Column 0 and columns out of range map to an empty key.
    return column >= 1 && column <= m_columns.size() ? m_columns[column - 1] : QString();
}

int MachineTableModel::columnOf(const QString &key) const {
    const int position = int(m_columns.indexOf(key));
    return position < 0 ? -1 : position + 1;
}

const MachineLogModel &MachineTableModel::recordAt(int row) const {
    if (!m_state || row < 0 || row >= m_rows.size())
        return emptyRecord();
    return m_state->rows()[m_rows[row].recordIndex];
}

bool MachineTableModel::setRowChecked(int row, bool checked) {
    // Rows without an id are never ticked.
    if (!m_state || row < 0 || row >= m_rows.size() || !m_rows[row].id)
        return false;
    if (checked)
        m_state->select({m_state->rows()[m_rows[row].recordIndex]});
    else
        m_state->deselect({*m_rows[row].id});
    return true;
}

bool MachineTableModel::isRowChecked(int row) const {
    if (!m_state || row < 0 || row >= m_rows.size())
        return false;
    const std::optional<qint64> &id = m_rows[row].id;
    return id && m_state->isSelected(*id);
}

void MachineTableModel::reload() {
    // The reset around the rebuild makes views drop every index into the old rows.
    beginResetModel();
    m_tempUnitLabel = m_state ? m_state->tempUnitLabel() : TemperatureUnit::label(std::nullopt);
    rebuildRows();
    endResetModel();
    // The view applies visibility and widths again after each reload.
    emit columnsChanged();
}

const MachineTableModel::Cells &MachineTableModel::cellsOf(const CachedRow &row) const {
    // Built on the first request and kept in the row until a reset or a column move; rows exist
    // only when rebuildRows found a state.
    if (row.cells)
        return *row.cells;
    const MachineLogModel &record = m_state->rows()[row.recordIndex];
    // The row number uses the page and page size saved at the last rebuild.
    const qint64 number = MachineRowCells::rowNumber(m_pageIndex, m_rowsPerPage, row.recordIndex);
    Cells &cells = row.cells.emplace();
    cells.raw.reserve(m_columns.size());
    cells.display.reserve(m_columns.size());
    for (const MachineRowCells::Column &column : m_resolvedColumns) {
        const QVariant value = MachineRowCells::cellValue(record, column, number, m_tempUnit);
        cells.raw << value;
        if (column.kind == MachineRowCells::Column::Kind::Ip) {
            // An alerting address shows without its suffix; the colour and tooltip say which alert it is.
            cells.alert = MachineRowCells::alertKindOf(value.toString());
            cells.display << MachineRowCells::addressOf(value.toString());
        } else {
            cells.display << MachineRowCells::displayText(column.key, value);
        }
    }
    return cells;
}

QVariant MachineTableModel::rawValue(const CachedRow &row, int cell) const {
    // Used by sorting: reads the cached value, or computes it without filling the cache, so a sort
    // does not build every row's display texts.
    if (row.cells)
        return row.cells->raw[cell];
    const qint64 number = MachineRowCells::rowNumber(m_pageIndex, m_rowsPerPage, row.recordIndex);
    return MachineRowCells::cellValue(m_state->rows()[row.recordIndex], m_resolvedColumns[cell], number, m_tempUnit);
}

void MachineTableModel::resolveColumns() {
    m_resolvedColumns.clear();
    m_resolvedColumns.reserve(m_columns.size());
    for (const QString &key : std::as_const(m_columns))
        m_resolvedColumns << MachineRowCells::column(key);
}

void MachineTableModel::rebuildRows() {
    m_rows.clear();
    if (!m_state)
        return;
    // Unit, page and page size are captured here, so cells built later use the values of the last
    // rebuild.
    m_tempUnit = m_state->tempUnit();
    m_pageIndex = m_state->pageIndex();
    m_rowsPerPage = m_state->rowsPerPage();
    const QList<MachineLogModel> &records = m_state->rows();
    m_rows.resize(records.size());
    for (int recordIndex = 0; recordIndex < m_rows.size(); ++recordIndex) {
        // Rows start in record order, each keeping its record index and id; an active sort is
        // applied again below.
        m_rows[recordIndex].recordIndex = recordIndex;
        m_rows[recordIndex].id = records[recordIndex].id;
    }
    if (!m_sortKey.isEmpty())
        sortRows();
}

void MachineTableModel::sortRows() {
    const int cell = int(m_columns.indexOf(m_sortKey));
    // A sort key no longer among the columns leaves the order as it is.
    if (cell < 0)
        return;
    // The sorted column's value of each row, parsed once; the rows are then placed by a stable sort of positions.
    std::vector<MachineRowCells::SortKey> keys;
    keys.reserve(size_t(m_rows.size()));
    for (const CachedRow &row : std::as_const(m_rows))
        keys.push_back(MachineRowCells::sortKey(m_sortKey, rawValue(row, cell)));
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending flips the sign of the comparison; stable_sort keeps rows with equal keys in their
    // current order.
    const int direction = m_sortOrder == Qt::DescendingOrder ? -1 : 1;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return direction * MachineRowCells::compare(keys[size_t(a)], keys[size_t(b)]) < 0;
    });
    QList<CachedRow> sorted;
    sorted.reserve(m_rows.size());
    for (int position : order)
        sorted << std::move(m_rows[position]);
    m_rows = std::move(sorted);
}

void MachineTableModel::onColumnLayoutChanged() {
    if (!m_layout)
        return;
    const QStringList &order = m_layout->columnOrder();
    // With the same order there is no reset, but columnsChanged still fires so visibility changes
    // reach the view.
    if (order != m_columns) {
        beginResetModel();
        QStringList sortedOld = m_columns;
        QStringList sortedNew = order;
        std::sort(sortedOld.begin(), sortedOld.end());
        std::sort(sortedNew.begin(), sortedNew.end());
        m_columns = order;
        resolveColumns();
        // The same set of keys means only a move, so the rows and the sort stay valid; a different
        // set rebuilds the rows and sorts them again.
        if (sortedOld == sortedNew) {
            // A column moved: the rows keep their order, and their cells are built again when drawn.
            for (CachedRow &row : m_rows)
                row.cells.reset();
        } else {
            rebuildRows();
        }
        endResetModel();
    }
    emit columnsChanged();
}

void MachineTableModel::onSelectionChanged() {
    // The tick of every row is marked changed, since any selection change may touch them; with no
    // rows only the header is updated.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, checkColumn), index(int(m_rows.size()) - 1, checkColumn),
                         {Qt::CheckStateRole, RawValueRole});
    // The header's select-all box repaints from pageCheckState.
    emit headerDataChanged(Qt::Horizontal, checkColumn, checkColumn);
}

Qt::CheckState MachineTableModel::pageCheckState() const {
    int selectable = 0;
    int checked = 0;
    for (const CachedRow &row : m_rows) {
        // Rows without an id count towards neither total.
        if (!row.id)
            continue;
        ++selectable;
        if (m_state && m_state->isSelected(*row.id))
            ++checked;
    }
    if (checked == 0)
        return Qt::Unchecked;
    // Example: 10 rows with ids and 4 selected give PartiallyChecked; with no ids at all, checked
    // is 0 and the page is Unchecked.
    return checked == selectable ? Qt::Checked : Qt::PartiallyChecked;
}
