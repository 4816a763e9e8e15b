#pragma once

#include "controller/column_layout.h"
#include "controller/machine_table_state.h"
#include "model/address_state.h"
#include "model/key_value_model.h"
#include "port/home_services.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class HomeOperations;
class LastScanCensus;
class MachineDetailRefresh;
class ScanCoordinator;
class UnattendedWork;

// Where the home screen's parts are put together: the machine table's state and columns, the scan, the work that
// runs unattended, the single-machine refresh and the operations on the selection. Each part is a class of its own
// that screens and the command line are given once; this controller wires them, runs the action bar's codes from a
// table, keeps the sheets it opened and tells the screens which view regions to redraw.
class PcHomeController : public QObject {
    Q_OBJECT
public:
    using Services = HomeServices;

    explicit PcHomeController(Services services, QObject *parent = nullptr);
    ~PcHomeController() override;

    static PcHomeController *to();

    // Creation steps: makes the monitoring folder, loads page 1, counts, starts the auto-scan timer and runs the
    // schedules' jobs. onClose stops the timer, the jobs and every batch.
    void onInit();
    void onClose();

    // The parts. The table's temperature unit (tempUnit, tempUnitLabel) is the setting's, read on refresh.
    MachineTableState &table() { return *m_table; }
    ColumnLayout &columns() { return *m_columns; }
    ScanCoordinator &scanner() { return *m_scan; }
    // The auto-scan timer and the schedules' jobs.
    UnattendedWork &unattended() { return *m_unattended; }
    MachineDetailRefresh &detailRefresh() { return *m_detail; }
    // The batch runner and the controllers of the action bar's operations.
    HomeOperations &operations() { return *m_operations; }
    // The current farm's last scan census as kept: the missing machines stay listed after the message goes.
    LastScanCensus &lastScanCensus() { return *m_lastCensus; }

    // Scanning
    void reScan();
    // The Stop beside the progress: the scan ends with what it stored so far, and says so.
    void stopScan();
    bool isScanning() const;
    // The sheet of the machines the current farm's last scan did not hear.
    void openMissingMachines();

    // Table
    void changeRowsPerPage(std::optional<int> value);
    void onPageNavigationEnd(int index);
    void onSubmitted(const QString &text);
    // The search box was emptied without a reload: later reloads no longer filter, as the box shows.
    void onSearchCleared() { m_table->setSearchText(QString()); }
    void refreshDataSource();
    // The current farm as the footer shows it.
    QString currentPlaceName() const;
    QStringList currentEnabledSegments() const;

    // Columns
    void onChangeCustomColumns(const CustomColumnsModel &model);
    void reorderGridColumns(int from, std::optional<int> to);
    void openCustomColumns();

    // Action buttons of the selection: `code` is a key of buttonListTxt; what each does is in the action table.
    void onSegmentPressed(const QString &code);
    // Closes the sheet in front and empties every sheet's inputs.
    void closeDialog();

    // Single machine: the stored record of an id, absent when it has gone (a scan emptied the table).
    std::optional<MachineLogModel> machineById(qint64 id) const;
    // Opens the detail sheet of one machine; detailId() is the machine it shows.
    void openDetail(qint64 id);
    qint64 detailId() const { return m_detailId; }

    // Row context menu: the choice is logged with the row's record id and the entry's value. Its entries run
    // operations().exports().exportLog and operations().consoles().openMinerByGoogle.
    void logMenuChoice(qint64 id, const QString &value);

signals:
    void regionChanged(const QString &regionId);
    // The current farm, its name or its segments changed.
    void farmChanged();
    // The operator is to be taken to the pool settings (change pool without any profile).
    void poolSettingsRequested();

private:
    // What an action bar code does with the pressed entry.
    using Action = std::function<void(const KeyValueModel &entry)>;
    void fillActionTable();
    void openSheet(const QString &sheetId);
    // Change IP: the grid from the selection, the form from the computer's settings, then the sheet.
    void buildChangeIpDialog();
    void reloadAfterRefresh();
    void notifyTable();
    void readTempUnit();
    // Page 1 is reloaded after stored scan blocks at most once per reloadIntervalMs, so a hundred workers do not
    // spend the UI thread on reloading the same page; the last reload is never skipped.
    void reloadFirstPage();
    void reloadFirstPageNow();
    void onTableEmptied();
    void onCurrentPlaceChanged(const QString &placeId);
    void onScanEnded(int totalCount, const QString &error);
    void refreshLastCensus();
    // The census of the scan that ended, with the boards it found replaced.
    ScanCensusSummary endedScanCensus() const;
    // What the operator is doing with the selection (a sheet on it open, a batch running), for the auto-scan to
    // wait for; empty when nothing.
    QString workInProgress() const;

    Services m_services;
    std::unique_ptr<ColumnLayout> m_columns;
    std::unique_ptr<MachineTableState> m_table;
    std::unique_ptr<ScanCoordinator> m_scan;
    std::unique_ptr<MachineDetailRefresh> m_detail;
    std::unique_ptr<HomeOperations> m_operations;
    std::unique_ptr<UnattendedWork> m_unattended; // uses the batch runner: goes first
    std::unique_ptr<LastScanCensus> m_lastCensus;
    QHash<QString, Action> m_actions; // action bar code -> what it does
    QStringList m_sheetStack;         // sheets this controller opened, the one in front last
    qint64 m_detailId = 0;
    QTimer m_reloadTimer;
    bool m_reloadPending = false;
    QString m_shownPlaceId; // the farm whose machines the table holds
    static constexpr int reloadIntervalMs = 250;
};
