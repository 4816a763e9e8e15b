#pragma once

#include "engine/machine_operation.h"
#include "engine/scan_block.h"
#include "engine/scan_census.h"
#include "engine/scan_progress.h"
#include "engine/scan_workers.h"
#include "model/machine_log_model.h"
#include "model/miner_family.h"
#include "model/scan_ip_model.h"
#include "model/scan_settings.h"
#include "port/home_services.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// What stops a scan before or while it runs; `detail` of the problem signal says more where there is more.
enum class ScanProblem {
    NoSegments,        // the current farm has no enabled segment
    NoAddresses,       // its segments hold no address
    WorkersNotStarted, // a worker thread could not start
    StoreFailed,       // the database could not store (detail: its reason)
};

// The full scan of the current farm: the farm's enabled segments give the stored addresses, the
// farm's stored machines are emptied (other farms keep theirs), and one operation of workers asks every address both
// ways (Tessel and Antminer) with one connect per address. The workers read the replies into records; each block they
// send is stored and counted on the main thread, and the owner of the table reloads it on recordsStored(), so the
// operator watches the table fill up.
class ScanCoordinator : public QObject {
    Q_OBJECT
public:
    using Services = HomeServices;

    explicit ScanCoordinator(Services services, QObject *parent = nullptr);
    ~ScanCoordinator() override;

    // Starts a scan with the worker count and window the caller read from the settings, and returns once its workers
    // run. A scan is one at a time: while one runs, another request is logged and ignored (and false is returned).
    bool reScan(const ScanSettings &settings);
    // Ends the running scan at once (its workers stop within a poll slice), quietly: closing the program.
    void cancel();
    // The operator's stop: the workers stop, what was stored stays, and the scan ends (scanFinished) with a census
    // of the addresses that have all their answers; the others are neither silent nor have missing machines.
    void stop();
    // The last scan to end was stopped by the operator.
    bool lastScanStopped() const { return m_stopped; }

    bool isScanning() const { return m_isScanning; }
    int scanTotal() const { return m_scanTotal; }
    int scanDone() const { return m_scanDone; }
    // The workers of the running scan; 0 between scans.
    int workerCount() const { return m_operation ? m_operation->workerCount() : 0; }
    // 0..1 over the addresses: an address is done once both families have its answer.
    double progress() const;
    // Counts and time of the running scan.
    ScanProgress progressNow() const;

    // What each address answered in the last scan that ended well, and the machines it no longer heard.
    const ScanCensusSummary &lastCensus() const { return m_lastCensus; }

    // Time-out per connection and per reply; miners get 5 s, tests use less.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    // The counts of the running scan moved (a block arrived, a second passed), or the scan started or ended.
    void progressChanged();
    void scanningChanged(bool scanning);
    // The scan could not start, or stopped (after this, scanFinished with the error for a failed store).
    void problem(ScanProblem problem, const QString &detail);
    // The scanned farm's stored machines were emptied for the new scan.
    void tableEmptied();
    // A block of records was stored.
    void recordsStored();
    // Every address has its answer for one family while the other family's answers still arrive.
    void passEnded();
    // The scan has ended; totalCount is the number of records stored now. `error` is empty for a scan that
    // stored everything it found; otherwise the scan stopped because the database could not store, and says why.
    void scanFinished(int totalCount, const QString &error);

private:
    void startWorkers(const QList<QList<ScanWorkers::Target>> &shards, int inFlightAddresses);
    void handleBlock(const ScanBlock &block);
    // Each address's answer in one family, as the workers read it.
    void countAnswers(const QList<ScanAnswer> &answers);
    void keepCensus(bool stopped);
    void workersFinished(const MachineOperationOutcome &outcome);
    // passEnded() once one family has every answer while the other has not.
    void reportFamilyEnd();
    int storedCount() const;
    void setScanning(bool scanning);
    // Runs a store on the database; when it fails, logs with failureLog, ends the scan as failed and returns false.
    bool store(const QString &failureLog, const std::function<void()> &work);
    // Stops the passes, reports the problem and ends the scan as failed.
    void failStore(const QString &error);
    // Ends the scan; returns the number of records stored now.
    int finish(const QString &error, bool stopped = false);

    Services m_services;
    QString m_placeId; // the farm of the running (or last) scan
    std::unique_ptr<MachineOperation> m_operation;
    bool m_isScanning = false;
    int m_scanTotal = 0;
    int m_scanDone = 0;                       // answers of both families
    int m_familyDone[2] = {0, 0};             // answers by MinerFamily
    int m_addressesDone = 0;                  // addresses with the answers of both families
    int m_machinesFound = 0;                  // of those, the ones a miner answered
    QHash<QString, AddressState> m_halfHeard; // addresses with one family's answer, until the other's comes
    QElapsedTimer m_clock;
    QTimer m_progressTicker; // the time left moves on while no answer arrives
    bool m_stopped = false;
    bool m_familyEndReported = false;
    int m_timeoutMs = 5000;
    QString m_failure; // why the running scan could not store, empty while it can
    ScanCensus m_census;
    ScanCensusSummary m_lastCensus;
};
