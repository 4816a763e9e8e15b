#pragma once

#include "engine/machine_operation.h"
#include "model/machine_log_model.h"
#include "model/scan_ip_model.h"

#include <QObject>
#include <optional>

// The narrow layout's simple scan: every address is asked "estats" only, and the worker turns each reply into a
// record itself. Records go to the main thread as JSON texts in chunks of 100 addresses; the pass sends the done
// message once the routine returns, so every worker always reports done.
namespace CompactScanWorker {

constexpr int kChunkSize = 100;
constexpr int kTimeoutMs = 5000;

// The record of one "estats" reply as JSON text, with the address, the farm and the Tessel family filled in;
// absent when the reply cannot become a record (the reason is logged).
std::optional<QString> recordText(const QString &ip, const QString &placeId, const QString &reply);

// One worker: its shard in chunks of kChunkSize, one block of record texts per chunk (also an empty one).
void isolatePing(const QList<ScanIpModel> &shard, const QString &placeId, int timeoutMs, const WorkerContext &context);

} // namespace CompactScanWorker

// Runs the compact scan over the machine-operation base: one worker per slice, min(addresses, worker cap) slices.
class CompactScan : public QObject {
    Q_OBJECT
public:
    explicit CompactScan(QObject *parent = nullptr);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // False when a worker could not start (finished() has then been emitted).
    bool start(const QList<ScanIpModel> &addresses, const QString &placeId,
               int workerCap = MachineOperation::defaultWorkerCap());
    void cancel() { m_operation.cancel(); }
    bool isRunning() const { return m_operation.isRunning(); }
    int workerCount() const { return m_operation.workerCount(); }

signals:
    // The records of one block, decoded on the main thread.
    void recordsArrived(const QList<MachineLogModel> &records);
    void finished(qint64 elapsedMs);

private:
    MachineOperation m_operation;
    int m_timeoutMs = CompactScanWorker::kTimeoutMs;
};
