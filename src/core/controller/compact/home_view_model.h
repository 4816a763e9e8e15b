#pragma once

#include "controller/machine_table_state.h"
#include "model/machine_log_model.h"
#include "port/home_services.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class PcHomeController;
class PcReportController;

// The narrow layout's home over the wide layout's controllers: the current farm's machines page by page (cards or a
// table list) through a machine table state of its own, the view toggles, the selection that only reports itself,
// and the report's hash-rate data from the report controller. It follows the scan that PcHomeController runs. No
// widgets: the page redraws on regionChanged ("MachineList", "checkMachineList", "chart", "report").
class HomeViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    // The fifteen optional columns: filter field id, record field and label key, in display order.
    struct OptionalColumn {
        QString fieldId;
        QString field;
        QString label;
        int minimumWidth = 0; // 0: as wide as its content
    };
    static const QList<OptionalColumn> &optionalColumns();

    HomeViewModel(const HomeServices &services, PcHomeController &home, PcReportController &report,
                  QObject *parent = nullptr);

    // Page 1 and the report data of the current farm; every region redraws.
    void doInit();
    // Page pageIndex + 1 appended (loadMore) or page 1 in place of the list; a failed query keeps the list.
    QList<MachineLogModel> loadData(bool loadMore, const QString &searchContent = QString());
    // Pulling the card list down: page 1 again, without the search text.
    void reloadFirstPage() { loadData(false); }
    // The end of the list reached: the next page with the submitted search text.
    void loadNextPage() { loadData(true, m_searchText); }

    void selectedMachineCard(qint64 id, bool selected);
    void showOrHideColumn(const QString &fieldId, bool visible);
    bool isColumnVisible(const QString &fieldId) const { return m_columnFlags.value(fieldId, true); }

    // The top bar's toggles.
    void setListView(bool list);       // clears the selection, hides the filter bar
    void setMultiSelect(bool multi);   // turning it off clears the selection
    void setShowSearchBar(bool shown); // hiding it forgets the search text (without reloading)
    void setShowFilterBar(bool shown);
    // The search button: the trimmed text becomes the search text, and page 1 is loaded with it.
    void submitSearch(const QString &text);

    // An action button: a message titled with its label listing the selected ids. The card menu only logs.
    void actionPressed(const QString &code);
    void cardMenuChosen(const QString &code, qint64 id);

    bool isListView() const { return m_isListView; }
    bool isMultiSelect() const { return m_isMultiSelect; }
    bool showSearchBar() const { return m_showSearchBar; }
    bool showFilterBar() const { return m_showFilterBar; }
    const QList<MachineLogModel> &machineList() const { return m_machineList; }
    const QList<qint64> &selectedIds() const { return m_pages.selectedIds(); }
    bool isSelected(qint64 id) const { return m_pages.isSelected(id); }
    const QString &searchText() const { return m_searchText; }
    int pageIndex() const { return m_pages.pageIndex(); }
    const QList<double> &powers() const;
    const QList<double> &ranges() const;
    // "[1, 2]": the ids as the action buttons' message lists them.
    QString selectedIdsText() const;

signals:
    void regionChanged(const QString &region);
    // The toggles or the search text changed: the bars redraw.
    void barsChanged();

private:
    void clearSelection();
    // A scan stored records: page 1 again, at most once per reloadIntervalMs.
    void reloadWhileScanning();
    void notify(std::initializer_list<QLatin1String> regions);

    HomeServices m_services;
    PcReportController &m_report;
    MachineTableState m_pages; // the page last read and the selection, by 20s
    QTimer m_scanReload;
    bool m_isListView = false;
    bool m_isMultiSelect = false;
    bool m_showSearchBar = false;
    bool m_showFilterBar = false;
    QMap<QString, bool> m_columnFlags;
    QList<MachineLogModel> m_machineList; // the pages read so far
    QString m_searchText;
    QString m_shownPlaceId;
    static constexpr int reloadIntervalMs = 250;
};
