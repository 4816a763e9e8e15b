#pragma once

#include <QTableView>

// A table whose first columns stay at the left while the others scroll sideways. A second table view lies over
// the left part of this one, showing only those columns; both share the model, the selection model and the
// vertical scroll position, and the overlay follows every column resize.
class FrozenColumnTableView : public QTableView {
    Q_OBJECT

public:
    explicit FrozenColumnTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Puts headers of the caller's kind on both views (before setModel); the overlay's follows this one's widths.
    void setHorizontalHeaders(QHeaderView *main, QHeaderView *frozen);

    QTableView *frozenView() const { return m_frozen; }
    // The overlay may cover at most this share of the viewport, so the other columns stay reachable.
    static constexpr double maximumFrozenShare = 0.6;

    // Model columns [0, count) stay at the left when there is room. 0 freezes nothing.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_frozenCount; }
    // The columns actually frozen now: the longest run of the wanted ones whose width fits the share of the
    // viewport above (a narrow window freezes fewer, down to none).
    int effectiveFrozenCount() const { return m_effectiveCount; }
    // Shows in the overlay the frozen columns this view shows, with the same widths. Call after hiding or showing
    // columns of this view.
    void syncFrozenColumns();
    // The width the overlay covers (0 when nothing is frozen).
    int frozenWidth() const;

    // The width the delegate needs to draw every cell of a column in rows [first, last) in full.
    int cellsWidth(int column, int first, int last) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void connectHeaders();
    int fittingFrozenCount() const;
    void updateFrozenGeometry();

    QTableView *m_frozen;
    QWidget *m_edge; // the line between the frozen columns and the scrolling ones
    int m_frozenCount = 0;
    int m_effectiveCount = 0;
};
