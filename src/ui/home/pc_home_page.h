#pragma once

#include <QWidget>

class ActionBar;
class DataPager;
class MachineGridView;
class PcHomeController;
class PcSearchWidget;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QtUiPort;
class TwoSidedRow;

// The machine table page: scan progress, search, rescan and columns, the action bar of the
// selection, the grid (or the empty-state image), the current farm and the pager. It shows the
// controller's state and redraws the regions the controller names.
class PcHomePage : public QWidget {
    Q_OBJECT
public:
    PcHomePage(PcHomeController &controller, QtUiPort &ui, QWidget *parent = nullptr);

    MachineGridView *grid() const { return m_grid; }
    PcSearchWidget *search() const { return m_search; }
    DataPager *pager() const { return m_pager; }
    ActionBar *actionBar() const { return m_actionBar; }
    QPushButton *rescanButton() const { return m_rescan; }
    // "Missing (N)": the last scan's missing machines, shown while there are any.
    QPushButton *missingButton() const { return m_missing; }
    QProgressBar *progressBar() const { return m_progress; }
    // Under the bar while a scan runs: its counts and time left, and the Stop.
    QLabel *progressText() const { return m_progressText; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *farmLabel() const { return m_farm; }
    TwoSidedRow *header() const { return m_header; }
    TwoSidedRow *footer() const { return m_footer; }
    bool showsEmptyImage() const;

    // Opens the detail sheet of one machine.
    void openDetail(qint64 id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onRegion(const QString &region);
    void redrawProgress();
    void redrawSelection();
    void redrawTable();
    void redrawPager();
    void redrawMissing();
    void redrawFarm();
    void retranslate();
    void showContextMenu(const QPoint &globalPos, qint64 id, const QString &ip, const QString &cpu);

    PcHomeController &m_controller;
    QtUiPort &m_ui;
    QProgressBar *m_progress;
    QWidget *m_progressRow;
    QLabel *m_progressText;
    QPushButton *m_stop;
    TwoSidedRow *m_header;
    TwoSidedRow *m_footer;
    PcSearchWidget *m_search;
    QPushButton *m_rescan;
    QPushButton *m_missing;
    QPushButton *m_columns;
    ActionBar *m_actionBar;
    QStackedWidget *m_tableStack;
    MachineGridView *m_grid;
    QLabel *m_empty;
    QLabel *m_farm;
    DataPager *m_pager;
};
