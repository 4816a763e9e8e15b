/*
 * Keeps the leading columns of a table in view while the rest scroll sideways, by laying a second
 * table view over the left edge of the main one. Both views share the model and the selection
 * model, and signal connections mirror row heights, column widths and vertical scroll between
 * them. syncFrozenColumns decides how many leading columns fit within maximumFrozenShare of the
 * viewport and shows only those in the overlay. updateFrozenGeometry places the overlay and a
 * one-pixel edge over them, resyncing whenever that count changes. moveCursor and scrollTo adjust
 * the horizontal scroll so the target cell is not left under the overlay.
 */
#include "home/frozen_column_table_view.h"

#include <QHeaderView>
#include <QScrollBar>

FrozenColumnTableView::FrozenColumnTableView(QWidget *parent)
    : QTableView(parent), m_frozen(new QTableView(this)), m_edge(new QWidget(this)) {
    // Per-pixel scrolling on both views keeps their mirrored vertical scroll values in the same
    // units.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);

    m_frozen->setObjectName(QStringLiteral("frozenColumns"));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->verticalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setHorizontalScrollMode(ScrollPerPixel);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    // The overlay is a child of the table but sits above the viewport, so it covers the leftmost
    // cells. It stays hidden until updateFrozenGeometry finds a nonzero width.
    viewport()->stackUnder(m_frozen);
    m_frozen->raise();
    m_frozen->hide();
    // Clicks pass through the edge line to the cells underneath.
    m_edge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edge->setBackgroundRole(QPalette::Mid);
    m_edge->setAutoFillBackground(true);
    m_edge->hide();

    connectHeaders();
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    // This is a two-way scroll sync. setValue with an unchanged value emits nothing, so the pair
    // of connections does not loop.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void FrozenColumnTableView::setHorizontalHeaders(QHeaderView *main, QHeaderView *frozen) {
    // The header connections are made again on the new headers, and the overlay and edge are
    // raised above the new main header.
    setHorizontalHeader(main);
    m_frozen->setHorizontalHeader(frozen);
    m_frozen->raise(); // above the new header too
    m_edge->raise();
    connectHeaders();
    syncFrozenColumns();
}

void FrozenColumnTableView::connectHeaders() {
    // Widths follow each other both ways; equal widths end the ping-pong because no resize signal follows.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Only widths of columns below m_frozenCount are copied to the overlay. A change there
        // also repositions the overlay, which may change how many columns fit.
        if (column < m_frozenCount)
            m_frozen->setColumnWidth(column, size);
        if (column < m_frozenCount)
            updateFrozenGeometry();
    });
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // In the reverse direction, only columns the overlay may show, and that the main view has
        // not hidden, are resized.
        if (column < m_effectiveCount && !isColumnHidden(column))
            setColumnWidth(column, size);
    });
}

void FrozenColumnTableView::setModel(QAbstractItemModel *model) {
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // The overlay takes the main view's selection model, so both views share one selection. The
    // overlay's previous selection model is deleted later, unless it already is the shared one.
    QItemSelectionModel *own = m_frozen->selectionModel();
    m_frozen->setSelectionModel(selectionModel());
    if (own && own != selectionModel())
        own->deleteLater();
    syncFrozenColumns();
}

void FrozenColumnTableView::setFrozenColumnCount(int count) {
    m_frozenCount = qMax(0, count);
    syncFrozenColumns();
}

void FrozenColumnTableView::syncFrozenColumns() {
    if (!model())
        return;
    // The default row height and the header height are copied so the overlay's rows and header
    // line up with the main view.
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
    m_effectiveCount = fittingFrozenCount();
    const int columns = model()->columnCount();
    for (int column = 0; column < columns; ++column) {
        // A column shows in the overlay only if it is within the fitting count and not hidden in
        // the main view. Every other column is hidden there.
        const bool shown = column < m_effectiveCount && !isColumnHidden(column);
        m_frozen->setColumnHidden(column, !shown);
        if (shown)
            m_frozen->setColumnWidth(column, columnWidth(column));
    }
    updateFrozenGeometry();
}

int FrozenColumnTableView::fittingFrozenCount() const {
    // For example, a 1000-pixel viewport with a share of 0.4 gives 400 pixels of room. Widths 30,
    // 150 and 200 sum to 380, so three columns fit; a fourth column of 100 brings the sum to 480
    // and stops the loop.
    const int room = int(viewport()->width() * maximumFrozenShare);
    const int wanted = model() ? qMin(m_frozenCount, model()->columnCount()) : 0;
    int width = 0;
    int fitting = 0;
    for (int column = 0; column < wanted; ++column) {
        // A hidden column takes no room but still counts as fitting, so the count can extend past
        // it.
        if (isColumnHidden(column)) {
            fitting = column + 1;
            continue;
        }
        width += columnWidth(column);
        if (width > room)
            break;
        fitting = column + 1;
    }
    // The tick column alone is no reason for an overlay.
    return fitting <= 1 ? 0 : fitting;
}

int FrozenColumnTableView::frozenWidth() const {
    int width = 0;
    // Sums the visible widths of the effective columns. It stops at the model's column count and
    // returns 0 when there is no model.
    for (int column = 0; column < m_effectiveCount && model() && column < model()->columnCount(); ++column) {
        if (!isColumnHidden(column))
            width += columnWidth(column);
    }
    return width;
}

// Returns the widest delegate size hint over rows first to last − 1 of the column. An empty range
// gives 0, and a model must be set.
int FrozenColumnTableView::cellsWidth(int column, int first, int last) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    for (int row = first; row < last; ++row) {
        const QModelIndex index = model()->index(row, column);
        width = qMax(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return width;
}

void FrozenColumnTableView::updateFrozenGeometry() {
    // When a resize or a width change alters how many columns fit, a full resync runs instead.
    // That resync calls this method again, this time with matching counts.
    if (model() && fittingFrozenCount() != m_effectiveCount) {
        syncFrozenColumns(); // the viewport or a width changed how many columns fit
        return;
    }
    const int width = frozenWidth();
    if (width == 0) {
        m_frozen->hide();
        m_edge->hide();
        return;
    }
    // The overlay starts just inside the frame and after the row header, when the row header
    // shows.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setVisible(horizontalHeader()->isVisible());
    // The overlay's height covers both the header and the viewport, so its own header sits over
    // the main header.
    m_frozen->setGeometry(left, frameWidth(), width, viewport()->height() + headerHeight);
    // The scroll value is copied again so the overlay's rows match the main view after it is
    // moved, resized or shown.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    // The edge sits on the overlay's last pixel column.
    m_edge->setGeometry(left + width - 1, frameWidth(), 1, viewport()->height() + headerHeight);
    m_edge->show();
    m_edge->raise();
}

void FrozenColumnTableView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void FrozenColumnTableView::updateGeometries() {
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

QModelIndex FrozenColumnTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int covered = frozenWidth();
    // Moving left onto a scrolling column that is partly under the overlay scrolls back by the
    // overlap. For example, a cell at left 120 under a 200-pixel overlay lowers the scroll bar
    // value by 80.
    if (cursorAction == MoveLeft && current.column() >= m_effectiveCount && visualRect(current).left() < covered)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - covered);
    return current;
}

void FrozenColumnTableView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    // The horizontal position is saved before the base scroll so it can be restored for frozen
    // cells.
    const int horizontal = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    const int covered = frozenWidth();
    if (covered > 0 && index.column() < m_effectiveCount) {
        // The overlay always shows this cell; only the rows scroll.
        horizontalScrollBar()->setValue(horizontal);
    } else if (visualRect(index).left() < covered) {
        // A scrolling cell whose left edge lands under the overlay is scrolled back by the
        // overlap, so its edge meets the overlay's edge.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(index).left() - covered);
    }
}
