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
    // Model columns [0, count) stay at the left. 0 freezes nothing.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_frozenCount; }
    // Shows in the overlay the frozen columns this view shows, with the same widths. Call after hiding or showing
    // columns of this view.
    void syncFrozenColumns();
    // The width the overlay covers (0 when nothing is frozen or the overlay would leave no room to scroll).
    int frozenWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void connectHeaders();
    int coveredWidth() const;
    void updateFrozenGeometry();

    QTableView *m_frozen;
    QWidget *m_edge; // the line between the frozen columns and the scrolling ones
    int m_frozenCount = 0;
};
