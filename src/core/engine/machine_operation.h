#pragma once

#include "engine/machine_result.h"
#include "engine/worker_pass.h"
#include "model/scan_ip_model.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

// How an operation on many machines ended.
struct MachineOperationOutcome {
    MachineOperationOutcome() = default;
    MachineOperationOutcome(QStringList successes, QStringList failures, qint64 elapsed, bool wasCancelled,
                            QStringList skipped = {}, QHash<QString, UiText> why = {})
        : successList(std::move(successes)), failList(std::move(failures)), elapsedMs(elapsed), cancelled(wasCancelled),
          skipList(std::move(skipped)), reasons(std::move(why)) {}

    QStringList successList; // addresses, in the order their results arrived
    QStringList failList;
    qint64 elapsedMs = 0;
    bool cancelled = false;
    // Machines not sent to (their kind has no such command): neither successes nor failures.
    QStringList skipList;
    // Why each failed or skipped address did, by address.
    QHash<QString, UiText> reasons;
};

// One operation on many machines (a scan pass, a batch of commands, ...): the work items are split into
// shards, one worker per shard runs the routine over its shard, and every result the workers report is
// counted and sorted into the success and failure lists. It knows nothing of screens: its
// owner turns results into records, summaries or redraws.
class MachineOperation : public QObject {
    Q_OBJECT
public:
    using Routine = std::function<void(const QList<ScanIpModel> &shard, const WorkerContext &context)>;

    explicit MachineOperation(QObject *parent = nullptr);
    ~MachineOperation() override;

    // The items, in order, in min(items, workerCap) shards as the scan splits its addresses; the owner takes the
    // cap from the scan settings it was handed.
    static QList<QList<ScanIpModel>> split(const QList<ScanIpModel> &items, int workerCap);

    // Starts one worker per shard (each gets its shard by value). With no shard at all the operation finishes
    // at once (finished() arrives from the event loop). False when a worker could not start: the operation
    // has then finished as cancelled.
    bool start(const QList<QList<ScanIpModel>> &shards, const Routine &routine);
    // The same for an owner whose workers take their shard in another form: one routine per worker, `total` items
    // among them.
    bool start(int total, const QList<WorkerPass::Routine> &routines);
    // Ends the operation now: the workers stop within a poll slice, finished() is emitted as cancelled.
    void cancel();

    bool isRunning() const { return m_running; }
    int total() const { return m_total; }
    int done() const { return m_done; }
    double progress() const { return m_total > 0 ? qMin(1.0, double(m_done) / double(m_total)) : 0.0; }
    int workerCount() const { return m_pass ? m_pass->workerCount() : 0; }
    const QStringList &successList() const { return m_successList; }
    const QStringList &failList() const { return m_failList; }
    const QStringList &skipList() const { return m_skipList; }
    qint64 elapsedMs() const;

signals:
    // One block of results, in the worker's order. Tag 0 holds each item's own result, which counts toward done()
    // and the success and failure lists; other tags are further results of the same items (the scan's Antminer
    // replies beside the Tessel ones).
    void resultsArrived(int tag, const QList<MachineResult> &results);
    // A block of the workers' own kind (the scan's records), as they sent it; it does not count toward done().
    void blockArrived(const QVariant &payload);
    // A worker-specific message (kind 2), as the worker sent it.
    void specificArrived(const QVariant &payload);
    void finished(const MachineOperationOutcome &outcome);

private:
    void receive(const MachineResultBlock &block);
    void finish(bool cancelled);

    std::unique_ptr<WorkerPass> m_pass;
    bool m_running = false;
    int m_total = 0;
    int m_done = 0;
    qint64 m_startedAtMs = 0;
    QStringList m_successList;
    QStringList m_failList;
    QStringList m_skipList;
    QHash<QString, UiText> m_reasons;
};

Q_DECLARE_METATYPE(MachineOperationOutcome)
