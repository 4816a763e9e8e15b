#pragma once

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
    struct Services {
        PlaceService *place = nullptr;
        MachineLogDao *machineDao = nullptr;
        ScanIpDao *scanIpDao = nullptr;
        UiPort *ui = nullptr;
    };

    explicit PcHomeController(Services services, QObject *parent = nullptr);
    ~PcHomeController() override;

    static PcHomeController *to();

    // Creation steps: makes the monitoring folder, loads page 1, counts and starts the auto-scan timer.
    void onInit();
    void onClose();

    MachineTableState &table() { return *m_table; }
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
    void refreshDataSource();

    // Single machine
    QFuture<QString> getNewMachineDetail(const MachineLogModel &record);
    QFuture<QString> getNewMachineDetailAntminer(const MachineLogModel &record);

signals:
    void regionChanged(const QString &regionId);

private:
    void reloadAfterRefresh();
    void notifyTable();

    Services m_services;
    std::unique_ptr<MachineTableState> m_table;
    std::unique_ptr<ScanCoordinator> m_scan;
    std::unique_ptr<AutoScanTimer> m_autoScan;
    std::unique_ptr<MachineDetailRefresh> m_detail;
};
