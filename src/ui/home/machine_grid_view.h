#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class ColumnLayout;
class FrozenColumnTableView;
class MachineGridDelegate;
class MachineTableModel;
class MachineTableState;
class QHeaderView;
class QModelIndex;
class QTableView;

// The machine table's grid: the page of the table state in a table view whose tick column and first five data
// columns stay at the left. The ticks are the table state's selection; the column order and visibility are the
// column layout's. A header drop moves the column in the layout, and the model follows the layout.
class MachineGridView : public QWidget {
    Q_OBJECT

public:
    static constexpr int checkColumnWidth = 50;
    static constexpr int frozenDataColumns = 5;
    // How long after a double-click or right-click a click may not change a tick.
    static constexpr int suppressSelectionMs = 300;

    MachineGridView(MachineTableState *state, ColumnLayout *layout, QWidget *parent = nullptr);
    ~MachineGridView() override;

    MachineTableModel *model() const { return m_model; }
    // The scrolling table (every column) and the overlay over its left part.
    QTableView *tableView() const;
    QTableView *frozenView() const;

    // True for 300 ms after a double-click or right-click on a row: clicks then leave the ticks alone.
    bool isSelectionSuppressed() const { return m_suppress.isActive(); }

    // Sizes the shown columns to draw their title and every value of the rows in view in full (never below each
    // column's minimum width); the tick column is 50 wide. Runs after every load and column change; scrolling
    // widens the columns whose newly shown values need more room.
    void resizeColumnsToVisibleRows();

signals:
    // A row was double-clicked: its record id, address (without alert suffix), cpu and model.
    void rowDoubleClicked(qint64 id, const QString &ip, const QString &cpu, const QString &type);
    // A row was right-clicked at globalPos.
    void rowContextMenuRequested(const QPoint &globalPos, qint64 id, const QString &ip, const QString &cpu);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUpHeader(QHeaderView *header);
    void fitColumnsToRows(bool growOnly);
    void onModelAboutToBeReset();
    void applyColumns();
    void applySortIndicator();
    void onSectionClicked(QHeaderView *header, int section);
    void onSectionMoved(QHeaderView *header, int logical, int oldVisual, int newVisual);
    void onCellClicked(const QModelIndex &index);
    void onCellDoubleClicked(const QModelIndex &index);
    void onContextMenu(QTableView *view, const QPoint &position);
    void copyCurrentCell();
    void suppressSelection();

    QPointer<MachineTableState> m_state;
    QPointer<ColumnLayout> m_layout;
    MachineTableModel *m_model;
    MachineGridDelegate *m_delegate;
    FrozenColumnTableView *m_table;
    QTimer m_suppress;
    QTimer m_widenLater;

    // The last click that ticked or cleared a row, so the double-click it starts can take it back.
    std::optional<qint64> m_lastToggledId;
    QElapsedTimer m_lastToggle;

    // Where the view was before a reload, restored when the same page comes back.
    int m_savedVertical = 0;
    int m_savedHorizontal = 0;
    int m_savedPage = -1;
    bool m_restoringHeader = false;
};
