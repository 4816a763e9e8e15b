#pragma once

#include "controller/column_layout.h"
#include "controller/home_services.h"
#include "controller/machine_table_state.h"

#include <QFuture>
#include <QObject>
#include <memory>

class AutoScanTimer;
class MachineDetailRefresh;
class MachineLogDao;
class PlaceService;
class ScanCoordinator;
class ScanIpDao;
class UiPort;

// The hub of the machine table: its state, scanning, auto-scan and the single-machine refresh.
// Each family of operations lives in a class of its own; this controller forwards to them and
// tells the screens which view regions to redraw.
class PcHomeController : public QObject {
    Q_OBJECT
public:
    using Services = HomeServices;

    explicit PcHomeController(Services services, QObject *parent = nullptr);
    ~PcHomeController() override;

    static PcHomeController *to();

    // Creation steps: makes the monitoring folder, loads page 1, counts and starts the auto-scan timer.
    void onInit();
    void onClose();

    MachineTableState &table() { return *m_table; }
    ColumnLayout &columns() { return *m_columns; }
    ScanCoordinator &scanner() { return *m_scan; }
    AutoScanTimer &autoScan() { return *m_autoScan; }
    MachineDetailRefresh &detailRefresh() { return *m_detail; }

    // Scanning
    void reScan();
    bool isScanning() const;
    void startScanTimer();
    void stopScanTimer();

    // Table
    void changeRowsPerPage(std::optional<int> value);
    void onPageNavigationEnd(int index);
    void onSubmitted(const QString &text);
    // The search box was emptied without a reload: later reloads no longer filter, as the box shows.
    void onSearchCleared() { m_table->setSearchText(QString()); }
    void refreshDataSource();
    // " °C " or " °F ", from the temperature-unit setting; tempUnit() is the setting itself (1 or 2).
    QString tempUnitLabel() const { return m_tempUnitLabel; }
    std::optional<qint64> tempUnit() const { return m_tempUnit; }

    // Columns
    void onChangeCustomColumns(const CustomColumnsModel &model);
    void reorderGridColumns(int from, std::optional<int> to);

    // Action buttons of the selection.
    void onSegmentPressed(const QString &code);

    // Single machine: the stored record of an id, absent when it has gone (a scan emptied the table).
    std::optional<MachineLogModel> machineById(qint64 id) const;
    QFuture<QString> getNewMachineDetail(const MachineLogModel &record);
    QFuture<QString> getNewMachineDetailAntminer(const MachineLogModel &record);

signals:
    void regionChanged(const QString &regionId);

private:
    void reloadAfterRefresh();
    void notifyTable();
    void readTempUnit();

    Services m_services;
    std::unique_ptr<ColumnLayout> m_columns;
    std::unique_ptr<MachineTableState> m_table;
    std::unique_ptr<ScanCoordinator> m_scan;
    std::unique_ptr<AutoScanTimer> m_autoScan;
    std::unique_ptr<MachineDetailRefresh> m_detail;
    QString m_tempUnitLabel = QStringLiteral(" °C ");
    std::optional<qint64> m_tempUnit;
};
