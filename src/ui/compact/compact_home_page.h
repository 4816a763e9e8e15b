#pragma once

#include "model/machine_log_model.h"

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class CompactTableModel;
class CompactTopBar;
class FrozenColumnTableView;
class HomeViewModel;
class MachineCard;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RotatingToggle;

// The compact home (HomePage): the top bar's four toggles, the search and filter bars, the machines as cards or as
// a table list (load-more at the end; a scroll up past the top of the cards reloads page 1), and in multi-select
// mode the action buttons, which only report the selection.
class CompactHomePage : public QWidget {
    Q_OBJECT
public:
    explicit CompactHomePage(HomeViewModel &home, QWidget *parent = nullptr);

    // For tests and the layout: what is on display.
    QWidget *searchBar() const { return m_searchBar; }
    QWidget *filterBar() const { return m_filterBar; }
    QWidget *actionButtons() const { return m_actions; }
    RotatingToggle *multiSelectToggle() const { return m_multiToggle; }
    RotatingToggle *viewToggle() const { return m_viewToggle; }
    FrozenColumnTableView *table() const { return m_table; }
    QList<MachineCard *> cards() const { return m_cards; }

signals:
    void machineOpened(const MachineLogModel &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSearchBar();
    QWidget *buildFilterBar();
    QWidget *buildCardList();
    QWidget *buildTable();
    QWidget *buildActionButtons();

    void onRegion(const QString &region);
    void redrawBars();
    void redrawBody();
    void redrawCards();
    void redrawTicks();
    void applyColumns();
    void applyTableSelectionMode();
    void loadMoreTableRows();
    void retranslate();
    void applyTheme();

    HomeViewModel &m_home;
    CompactTopBar *m_topBar;
    RotatingToggle *m_filterToggle;
    RotatingToggle *m_searchToggle;
    RotatingToggle *m_multiToggle;
    RotatingToggle *m_viewToggle;
    QWidget *m_searchBar;
    QLineEdit *m_searchField;
    QPushButton *m_searchButton;
    QWidget *m_filterBar;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_body;
    QScrollArea *m_cardScroll = nullptr;
    QWidget *m_cardHolder;
    QVBoxLayout *m_cardLayout;
    QList<MachineCard *> m_cards;
    QWidget *m_tablePane;
    FrozenColumnTableView *m_table = nullptr;
    CompactTableModel *m_model = nullptr;
    QWidget *m_loadMoreBar;
    QLabel *m_empty;
    QWidget *m_actions;
    QList<QPushButton *> m_actionButtons;
    bool m_loadingMore = false;
    QElapsedTimer m_lastPull;
};
