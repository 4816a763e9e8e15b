#pragma once

#include "controller/column_layout.h"
#include "controller/machine_table_state.h"
#include "model/address_state.h"
#include "model/key_value_model.h"
#include "port/home_services.h"

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <memory>

class AutoScanTimer;
class BatchCommandRunner;
class ChangeIpController;
class ChangePoolController;
class ExportController;
class LastScanCensus;
class MachineDetailRefresh;
class MinerConsoleOpener;
class MonitorLogController;
class ScanCoordinator;
class ScheduleJobs;
class SendCommandController;
class SimpleCommandFlow;
class SwitchModeController;
class UpgradeController;

// The hub of the machine table: its state, scanning, auto-scan, the single-machine refresh and the batch
// operations on the selection. Each family of operations lives in a class of its own; this controller
// forwards to them, opens their sheets and tells the screens which view regions to redraw.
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

    MachineTableState &table() { return *m_table; }
    ColumnLayout &columns() { return *m_columns; }
    ScanCoordinator &scanner() { return *m_scan; }
    AutoScanTimer &autoScan() { return *m_autoScan; }
    MachineDetailRefresh &detailRefresh() { return *m_detail; }
    BatchCommandRunner &batches() { return *m_runner; }
    SendCommandController &sendCommands() { return *m_sendCommand; }
    ChangePoolController &changePools() { return *m_changePool; }
    SwitchModeController &switchModes() { return *m_switchMode; }
    ChangeIpController &changeIps() { return *m_changeIp; }
    UpgradeController &upgrades() { return *m_upgrade; }
    MonitorLogController &monitorLogs() { return *m_monitorLog; }
    ExportController &exports() { return *m_export; }
    MinerConsoleOpener &consoles() { return *m_console; }
    ScheduleJobs &scheduleJobs() { return *m_scheduleJobs; }
    // The current farm's last scan census as kept: the missing machines stay listed after the message goes.
    LastScanCensus &lastScanCensus() { return *m_lastCensus; }

    // Scanning
    void reScan();
    // The Stop beside the progress: the scan ends with what it stored so far, and says so.
    void stopScan();
    bool isScanning() const;
    void startScanTimer();
    void stopScanTimer();
    // The sheet of the machines the current farm's last scan did not hear.
    void openMissingMachines();

    // Table
    void changeRowsPerPage(std::optional<int> value);
    void onPageNavigationEnd(int index);
    void onSubmitted(const QString &text);
    // The search box was emptied without a reload: later reloads no longer filter, as the box shows.
    void onSearchCleared() { m_table->setSearchText(QString()); }
    void refreshDataSource();
    // " °C " or " °F ", from the temperature-unit setting; tempUnit() is the setting itself (1 or 2).
    QString tempUnitLabel() const { return m_table->tempUnitLabel(); }
    std::optional<qint64> tempUnit() const { return m_table->tempUnit(); }
    // The current farm as the footer shows it.
    QString currentPlaceName() const;
    QStringList currentEnabledSegments() const;

    // Columns
    void onChangeCustomColumns(const CustomColumnsModel &model);
    void reorderGridColumns(int from, std::optional<int> to);
    void openCustomColumns();

    // Action buttons of the selection: `code` is a key of buttonListTxt.
    void onSegmentPressed(const QString &code);
    void buildCommonCommandDialog(const KeyValueModel &entry);
    // Change IP: the grid from the selection, the form from the computer's settings, then the sheet.
    void buildChangeIpDialog();
    // Log monitoring: the sheet with the cycle and the frequency.
    void buildLogMonitorDialog();
    // Closes the sheet in front and empties every sheet's inputs.
    void closeDialog();

    // Single machine: the stored record of an id, absent when it has gone (a scan emptied the table).
    std::optional<MachineLogModel> machineById(qint64 id) const;
    QFuture<QString> getNewMachineDetail(const MachineLogModel &record);
    QFuture<QString> getNewMachineDetailAntminer(const MachineLogModel &record);
    // Opens the detail sheet of one machine; detailId() is the machine it shows.
    void openDetail(qint64 id);
    qint64 detailId() const { return m_detailId; }

    // Export (button "14" runs exportSelection: `export` is a reserved word) and one machine's log export.
    void exportSelection();
    void exportExcel(const QList<qint64> &selection, const QStringList &columnOrder, const QStringList &titles);
    void exportLog(qint64 id);
    void pickDirectory(std::function<void(const QString &)> done);

    // Row context menu: the choice is logged with the row's record id and the entry's value.
    void logMenuChoice(qint64 id, const QString &value);
    // Opens the machine's own web console in the browser, logged in.
    void openMinerByGoogle(const QString &ip, const QString &cpu);

signals:
    void regionChanged(const QString &regionId);
    // The current farm, its name or its segments changed.
    void farmChanged();
    // The operator is to be taken to the pool settings (change pool without any profile).
    void poolSettingsRequested();

private:
    void openSheet(const QString &sheetId);
    void reloadAfterRefresh();
    void notifyTable();
    void readTempUnit();
    // Page 1 is reloaded after stored scan blocks at most once per reloadIntervalMs, so a hundred workers do not
    // spend the UI thread on reloading the same page; the last reload is never skipped.
    void reloadFirstPage();
    void reloadFirstPageNow();
    void onTableEmptied();
    void onPlacesChanged();
    // The auto-scan timer and the schedules' jobs, in the one process per store that runs them.
    void runUnattendedWork();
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
    std::unique_ptr<AutoScanTimer> m_autoScan;
    std::unique_ptr<MachineDetailRefresh> m_detail;
    std::unique_ptr<BatchCommandRunner> m_runner;
    std::unique_ptr<SimpleCommandFlow> m_simple;
    std::unique_ptr<SendCommandController> m_sendCommand;
    std::unique_ptr<ChangePoolController> m_changePool;
    std::unique_ptr<SwitchModeController> m_switchMode;
    std::unique_ptr<ChangeIpController> m_changeIp;
    std::unique_ptr<UpgradeController> m_upgrade;
    std::unique_ptr<MonitorLogController> m_monitorLog;
    std::unique_ptr<ExportController> m_export;
    std::unique_ptr<MinerConsoleOpener> m_console;
    std::unique_ptr<ScheduleJobs> m_scheduleJobs; // the sleep/wake schedules, run from onInit to onClose
    std::unique_ptr<LastScanCensus> m_lastCensus;
    QStringList m_sheetStack; // sheets this controller opened, the one in front last
    qint64 m_detailId = 0;
    QTimer m_reloadTimer;
    bool m_reloadPending = false;
    QString m_shownPlaceId; // the farm whose machines the table holds
    static constexpr int reloadIntervalMs = 250;
};
