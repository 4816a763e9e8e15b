/*
 * Builds the machine grid widget: a frozen-column table over a MachineTableModel, with one
 * delegate and one header class shared by the scrolling view and its overlay. Clicks,
 * double-clicks and context menus from both views arrive here: tick clicks go to the model, while
 * double-clicks and right-clicks emit signals and start a short suppression timer. Column
 * visibility, frozen count and widths are applied again whenever the model reports a column
 * change. Scroll positions saved before a reset come back afterwards when the page is the same.
 * Header drags are undone at once and passed to the column layout, whose change the model then
 * follows.
 */
#include "home/machine_grid_view.h"

#include "controller/column_layout.h"
#include "controller/machine_row_cells.h"
#include "controller/machine_table_state.h"
#include "home/frozen_column_table_view.h"
#include "home/machine_grid_delegate.h"
#include "home/machine_grid_header.h"
#include "home/machine_table_model.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Widths are measured on at least this many rows, so a grid not shown yet still gets sensible widths.
constexpr int kMinimumSampledRows = 40;
// Added to the font height to give each row's fixed height: a 14-pixel font gives 30-pixel rows.
constexpr int kRowPadding = 16;

} // namespace

MachineGridView::MachineGridView(MachineTableState *state, ColumnLayout *layout, QWidget *parent)
    : QWidget(parent), m_state(state), m_layout(layout), m_model(new MachineTableModel(state, layout, this)),
      m_delegate(new MachineGridDelegate(this)), m_table(new FrozenColumnTableView(this)) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_table);

    // The timer only marks a window of time: isSelectionSuppressed is true while it runs.
    m_suppress.setSingleShot(true);
    m_suppress.setInterval(suppressSelectionMs);

    // Headers go on before setModel, as the frozen view requires; each view gets its own
    // MachineGridHeader.
    m_table->setHorizontalHeaders(new MachineGridHeader(m_table), new MachineGridHeader(m_table->frozenView()));
    QList<QTableView *> views{m_table, m_table->frozenView()};
    for (QTableView *view : views) {
        setUpHeader(view->horizontalHeader());
        view->setItemDelegate(m_delegate);
        view->setShowGrid(false);
        view->setWordWrap(false);
        view->setTextElideMode(Qt::ElideRight);
        // The views keep no selection or editors of their own; the ticks, which are the table
        // state's selection, take the place of a selection.
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Rows have a fixed height, which fitColumnsToRows relies on to count the rows in view.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + kRowPadding);
        connect(view, &QAbstractItemView::clicked, this, &MachineGridView::onCellClicked);
        connect(view, &QAbstractItemView::doubleClicked, this, &MachineGridView::onCellDoubleClicked);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &position) { onContextMenu(view, position); });
    }
    // Set only after both views are configured, so the model and its selection model reach views
    // that are already set up.
    m_table->setModel(m_model);

    auto *copy = new QAction(m_table);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut fires while focus is in the table or any widget inside it.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &MachineGridView::copyCurrentCell);
    m_table->addAction(copy);

    // Scroll positions must be read before the reset clears the view and sets them back to zero.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &MachineGridView::onModelAboutToBeReset);
    connect(m_model, &MachineTableModel::columnsChanged, this, &MachineGridView::applyColumns);
    // A sort started elsewhere (the page, a reload) shows its arrow too.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &MachineGridView::applySortIndicator);
    // Rows scrolled into view may hold longer values: their columns widen (never narrow while scrolling).
    m_widenLater.setSingleShot(true);
    // Each scroll step restarts the timer, so a run of scrolling widens columns once, about 50 ms
    // after it stops.
    m_widenLater.setInterval(50);
    connect(&m_widenLater, &QTimer::timeout, this, [this] { fitColumnsToRows(true); });
    connect(m_table->verticalScrollBar(), &QAbstractSlider::valueChanged, &m_widenLater, qOverload<>(&QTimer::start));
    // The first call also records the page, so only a reload of this same page keeps the scroll
    // position.
    applyColumns();
}

MachineGridView::~MachineGridView() = default;

QTableView *MachineGridView::tableView() const {
    return m_table;
}

QTableView *MachineGridView::frozenView() const {
    return m_table->frozenView();
}

void MachineGridView::setUpHeader(QHeaderView *header) {
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSortIndicatorShown(true); // the table view turns it off when it takes the header
    header->setMinimumSectionSize(checkColumnWidth / 2);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    connect(header, &QHeaderView::sectionClicked, this,
            [this, header](int section) { onSectionClicked(header, section); });
    connect(header, &QHeaderView::sectionMoved, this, [this, header](int logical, int oldVisual, int newVisual) {
        onSectionMoved(header, logical, oldVisual, newVisual);
    });
}

void MachineGridView::onModelAboutToBeReset() {
    m_savedVertical = m_table->verticalScrollBar()->value();
    m_savedHorizontal = m_table->horizontalScrollBar()->value();
}

void MachineGridView::applyColumns() {
    const int columns = m_model->columnCount();
    // Starts by freezing every column and narrows once the fifth shown data column is found; with
    // fewer than five shown, all columns stay frozen.
    int frozenCount = columns;
    int shownData = 0;
    // Column 0 is the tick column; data columns follow the layout's visibility, and all are shown
    // when there is no layout.
    for (int column = 1; column < columns; ++column) {
        const bool shown = !m_layout || m_layout->getColumnVisibility(m_model->columnKey(column));
        m_table->setColumnHidden(column, !shown);
        // Example: with columns 2 and 4 hidden, the shown data columns are 1, 3, 5, 6, 7; the
        // fifth is 7, so frozenCount is 8, counting the tick column and the hidden columns
        // between.
        if (shown && ++shownData == frozenDataColumns)
            frozenCount = column + 1;
    }
    m_table->setColumnHidden(MachineTableModel::checkColumn, false);
    m_table->setFrozenColumnCount(frozenCount);
    resizeColumnsToVisibleRows();
    applySortIndicator();

    // A reload of the page on display keeps the place the operator scrolled to; another page starts at its top.
    const int page = m_state ? m_state->pageIndex() * 100000 + m_state->rowsPerPage() : 0;
    // Lays out the items now, so the scroll bars get their new ranges before the saved values are
    // set against them.
    m_table->doItemsLayout();
    m_table->verticalScrollBar()->setValue(page == m_savedPage ? m_savedVertical : 0);
    // The horizontal position is kept across every column change, new pages included.
    m_table->horizontalScrollBar()->setValue(m_savedHorizontal);
    m_savedPage = page;
}

void MachineGridView::resizeColumnsToVisibleRows() {
    fitColumnsToRows(false);
}

void MachineGridView::fitColumnsToRows(bool growOnly) {
    const int columns = m_model->columnCount();
    const int rows = m_model->rowCount();
    // qMax keeps the division below away from zero.
    const int rowHeight = qMax(1, m_table->verticalHeader()->defaultSectionSize());
    // rowAt gives -1 when no row is at the top, as in an empty table; the sampling then starts at
    // row 0.
    const int first = qMax(0, m_table->rowAt(0));
    // Example: a 600-pixel viewport with 30-pixel rows samples max(40, 21) = 40 rows; a 1500-pixel
    // one samples 51.
    const int sampled = qMax(kMinimumSampledRows, m_table->viewport()->height() / rowHeight + 1);
    // Clamped to the row count, so an empty model gives first = last = 0.
    const int last = qMin(rows, first + sampled);
    QHeaderView *header = m_table->horizontalHeader();

    // Widths as the delegate and the header draw them (margins, inset and sort arrow included), so no value ends
    // in an ellipsis.
    for (int column = 1; column < columns; ++column) {
        if (m_table->isColumnHidden(column))
            continue;
        int width = qMax(header->sectionSizeHint(column), m_table->cellsWidth(column, first, last));
        if (m_layout)
            width = qMax(width, int(std::ceil(m_layout->properties(m_model->columnKey(column)).minWidth)));
        // While scrolling, a column keeps any larger width it already has, including one the
        // operator dragged wider.
        if (growOnly)
            width = qMax(width, m_table->columnWidth(column));
        // Only widths that differ are set, so columns that already fit cause no resize.
        if (width != m_table->columnWidth(column))
            m_table->setColumnWidth(column, width);
    }
    // The tick column is skipped by the loop and always gets this fixed width.
    m_table->setColumnWidth(MachineTableModel::checkColumn, checkColumnWidth);
    // Copies the new visibility and widths to the overlay.
    m_table->syncFrozenColumns();
}

void MachineGridView::applySortIndicator() {
    // sortColumn is -1 when nothing is sorted, which shows no arrow on either header.
    const int column = m_model->sortColumn();
    for (QTableView *view : {static_cast<QTableView *>(m_table), m_table->frozenView()})
        view->horizontalHeader()->setSortIndicator(column, m_model->sortOrder());
}

void MachineGridView::onSectionClicked(QHeaderView *header, int section) {
    Q_UNUSED(header);
    if (section == MachineTableModel::checkColumn) {
        // A partly ticked page counts as not ticked, so the click ticks every row; only a fully
        // ticked page is cleared.
        const int state = m_model->headerData(section, Qt::Horizontal, Qt::CheckStateRole).toInt();
        m_model->setHeaderData(section, Qt::Horizontal, state == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                               Qt::CheckStateRole);
    } else {
        const QString key = m_model->columnKey(section);
        // Columns without a key, or whose properties forbid sorting, ignore the click, but the
        // arrow is still reset below.
        if (!key.isEmpty() && m_layout && m_layout->properties(key).allowSorting) {
            // The first click on a column sorts it ascending, the next descending, the next
            // ascending again.
            const bool ascendingNow = m_model->sortColumn() == section && m_model->sortOrder() == Qt::AscendingOrder;
            m_model->sort(section, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    }
    // The header flips its arrow on every click; the model's sort is what it shows.
    applySortIndicator();
}

void MachineGridView::onSectionMoved(QHeaderView *header, int logical, int oldVisual, int newVisual) {
    Q_UNUSED(logical);
    // Keeps the moveSection call below from starting this handler again.
    if (m_restoringHeader)
        return;
    // The header goes back to the model's order at once; the layout decides the new order and the model follows.
    {
        m_restoringHeader = true;
        const QSignalBlocker quiet(header);
        header->moveSection(newVisual, oldVisual);
        m_restoringHeader = false;
    }
    // The move back ran with the header's signals blocked, so the header and both views are
    // repainted by hand.
    header->viewport()->update();
    m_table->viewport()->update();
    m_table->frozenView()->viewport()->update();
    // Moving the tick column changes nothing; without a layout the drag is only undone.
    if (oldVisual == MachineTableModel::checkColumn || !m_layout)
        return;
    // Model column n is position n - 1 of the column order (hidden columns included).
    const int from = oldVisual - 1;
    // A drop in front of section 1 is clamped so the tick column stays first: dragging visual 4 to
    // visual 2 reorders position 3 to position 1.
    const int to = qMax(newVisual, 1) - 1;
    m_layout->reorderGridColumns(from, to);
}

void MachineGridView::onCellClicked(const QModelIndex &index) {
    // Only the tick column toggles, and not while a recent double-click or right-click is
    // suppressing clicks.
    if (!index.isValid() || index.column() != MachineTableModel::checkColumn || isSelectionSuppressed())
        return;
    const QVariant id = index.data(MachineTableModel::RecordIdRole);
    // Rows without a record id cannot be ticked.
    if (!id.isValid())
        return;
    m_model->setRowChecked(index.row(), !m_model->isRowChecked(index.row()));
    // The row and time are kept so the double-click handler can undo this toggle.
    m_lastToggledId = id.toLongLong();
    m_lastToggle.start();
}

void MachineGridView::onCellDoubleClicked(const QModelIndex &index) {
    if (!index.isValid())
        return;
    const MachineLogModel &record = m_model->recordAt(index.row());
    if (!record.id)
        return;
    // The first click of a double-click on the tick column has already changed the tick: take it back.
    if (index.column() == MachineTableModel::checkColumn && m_lastToggledId == *record.id && m_lastToggle.isValid() &&
        m_lastToggle.elapsed() <= QApplication::doubleClickInterval())
        m_model->setRowChecked(index.row(), !m_model->isRowChecked(index.row()));
    // Cleared so a later double-click cannot undo the same toggle a second time.
    m_lastToggledId.reset();
    // Clicks that arrive in the next 300 ms leave the ticks alone.
    suppressSelection();
    // The address is sent without any alert suffix, and missing fields are sent as empty strings.
    emit rowDoubleClicked(*record.id, MachineRowCells::addressOf(record.ip.value_or(QString())),
                          record.cpu.value_or(QString()), record.type.value_or(QString()));
}

void MachineGridView::onContextMenu(QTableView *view, const QPoint &position) {
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return;
    const MachineLogModel &record = m_model->recordAt(index.row());
    if (!record.id)
        return;
    // A click that closes the menu does not change a tick.
    suppressSelection();
    // The position comes in the view's viewport coordinates, the same ones indexAt takes, and is
    // mapped to the screen from there.
    emit rowContextMenuRequested(view->viewport()->mapToGlobal(position), *record.id,
                                 MachineRowCells::addressOf(record.ip.value_or(QString())),
                                 record.cpu.value_or(QString()));
}

void MachineGridView::copyCurrentCell() {
    const QModelIndex current = m_table->currentIndex();
    // The tick column has no display text, so it is never copied.
    if (current.isValid() && current.column() != MachineTableModel::checkColumn)
        QApplication::clipboard()->setText(current.data().toString());
}

void MachineGridView::suppressSelection() {
    m_suppress.start();
}

void MachineGridView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The rows in view are known only once the grid has its size.
    resizeColumnsToVisibleRows();
}
