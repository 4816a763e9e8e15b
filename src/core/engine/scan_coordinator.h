#pragma once

#include "controller/home_services.h"
#include "engine/worker_pass.h"
#include "model/miner_family.h"
#include "model/scan_ip_model.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class MachineLogDao;
class MachineTableState;
class PlaceService;
class ScanIpDao;
class UiPort;

// The full scan of the current farm: the farm's enabled segments give the stored addresses, the
// machine table is emptied, and two passes of workers (Tessel and Antminer) ask every address
// both ways at the same time. Each block of replies becomes stored records on the main thread and
// page 1 is reloaded, so the operator watches the table fill up.
class ScanCoordinator : public QObject {
    Q_OBJECT
public:
    using Services = HomeServices;

    ScanCoordinator(Services services, MachineTableState *table, QObject *parent = nullptr);
    ~ScanCoordinator() override;

    // Starts a scan and returns once both passes run. A scan is one at a time: while one runs,
    // another request is logged and ignored.
    void reScan();
    // Ends the running passes at once (their workers stop within a poll slice).
    void cancel();

    bool isScanning() const { return m_isScanning; }
    int scanTotal() const { return m_scanTotal; }
    int scanDone() const { return m_scanDone; }
    // 0..1 over both passes: every address is answered once per pass.
    double progress() const;

    // Time-out per connection and per reply; miners get 5 s, tests use less.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    void regionChanged(const QString &regionId);
    void scanningChanged(bool scanning);
    // The scan has ended; totalCount is the number of records stored now. `error` is empty for a scan that
    // stored everything it found; otherwise the scan stopped because the database could not store, and says why.
    void scanFinished(int totalCount, const QString &error);

private:
    void startPass(const QList<QList<ScanIpModel>> &shards, MinerFamily family);
    void handleBlock(const QStringList &entries, MinerFamily family);
    void passFinished(WorkerPass *pass);
    // Page 1 is reloaded after stored blocks, at most once per reloadIntervalMs, so a hundred workers
    // do not spend the UI thread on reloading the same page; the last reload is never skipped.
    void reloadFirstPage();
    void reloadNow();
    void setScanning(bool scanning);
    // Runs a store on the database; when it fails, logs with failureLog, ends the scan as failed and returns false.
    bool store(const QString &failureLog, const std::function<void()> &work);
    // Stops the passes, tells the person and ends the scan as failed.
    void failStore(const QString &error);
    void finish(const QString &error);

    Services m_services;
    MachineTableState *m_table;
    std::vector<std::unique_ptr<WorkerPass>> m_passes;
    bool m_isScanning = false;
    int m_scanTotal = 0;
    int m_scanDone = 0;
    int m_timeoutMs = 5000;
    QTimer m_reloadTimer;
    bool m_reloadPending = false;
    QString m_failure; // why the running scan could not store, empty while it can
    static constexpr int reloadIntervalMs = 250;
};
